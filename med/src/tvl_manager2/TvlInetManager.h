// The one object through which the program uses the internet/update library: strings converted, the
// library's texts freed, status codes made booleans, link targets kept, close requests forwarded.
#pragma once

#include <cstdint>
#include <map>

#include "common/dialog/wx/LanguageDialog.h"
#include "tvl_inet2/tvnet.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"

namespace tvl_manager2 {

// The library's calls the manager makes; tests put their own in place.
struct SLibrary {
    // Each default is the real library function, and decltype ties the member to its exact
    // signature. A test that replaces some members still reaches the real library through the
    // rest.
    decltype(&tvnet_Init) init = tvnet_Init;
    decltype(&tvnet_Destroy) destroy = tvnet_Destroy;
    decltype(&tvnet_Shutdown) shutdown = tvnet_Shutdown;
    decltype(&tvnet_SetBaseFolder) setBaseFolder = tvnet_SetBaseFolder;
    decltype(&tvnet_SetRegistryKey) setRegistryKey = tvnet_SetRegistryKey;
    decltype(&tvnet_SetUserRegistryKey) setUserRegistryKey = tvnet_SetUserRegistryKey;
    decltype(&tvnet_SetProductFile) setProductFile = tvnet_SetProductFile;
    decltype(&tvnet_SetProductID) setProductID = tvnet_SetProductID;
    decltype(&tvnet_SetProductName) setProductName = tvnet_SetProductName;
    decltype(&tvnet_SetProductVersion) setProductVersion = tvnet_SetProductVersion;
    decltype(&tvnet_SetProductVersionState) setProductVersionState = tvnet_SetProductVersionState;
    decltype(&tvnet_SetProductLang) setProductLang = tvnet_SetProductLang;
    decltype(&tvnet_SetOption) setOption = tvnet_SetOption;
    decltype(&tvnet_SetOnCloseApplicationCallback) setCloseCallback = tvnet_SetOnCloseApplicationCallback;
    decltype(&tvnet_GetMenuItemsCount) menuCount = tvnet_GetMenuItemsCount;
    decltype(&tvnet_GetMenuItemsID) menuId = tvnet_GetMenuItemsID;
    decltype(&tvnet_GetMenuItemsText) menuText = tvnet_GetMenuItemsText;
    decltype(&tvnet_GetMenuItemsImagePNG) menuImage = tvnet_GetMenuItemsImagePNG;
    decltype(&tvnet_GetMenuItemsTextByMenuID) menuTextById = tvnet_GetMenuItemsTextByMenuID;
    decltype(&tvnet_ProcessMenuItem) processMenuItem = tvnet_ProcessMenuItem;
    decltype(&tvnet_GetProductDisplayVersion) displayVersion = tvnet_GetProductDisplayVersion;
    decltype(&tvnet_MakeLinkTargetURL) makeLink = tvnet_MakeLinkTargetURL;
    decltype(&tvnet_ProblemReportClearFiles) reportClear = tvnet_ProblemReportClearFiles;
    decltype(&tvnet_ProblemReportAddFile) reportAdd = tvnet_ProblemReportAddFile;
    decltype(&tvnet_ProblemReportSend) reportSend = tvnet_ProblemReportSend;
    decltype(&tvnet_CanContactSupport) canContactSupport = tvnet_CanContactSupport;
    decltype(&tvnet_SetProblemReportEndpoint) setReportEndpoint = tvnet_SetProblemReportEndpoint;
    // Releases the narrow text of makeLink; freeWideString releases the wide texts that pass
    // through taken(). A test that supplies its own text function has to replace the matching free
    // function as well, since its pointer ends up there.
    decltype(&tvnet_FreeString) freeString = tvnet_FreeString;
    decltype(&tvnet_FreeWideString) freeWideString = tvnet_FreeWideString;
    decltype(&tvnet_ChannelsGetEnabled) channelEnabled = tvnet_ChannelsGetEnabled;
    decltype(&tvnet_ChannelsGetCount) channelCount = tvnet_ChannelsGetCount;
    decltype(&tvnet_ChannelsGetID) channelId = tvnet_ChannelsGetID;
    decltype(&tvnet_ChannelsGetName) channelName = tvnet_ChannelsGetName;
    decltype(&tvnet_ChannelsGetDescription) channelDescription = tvnet_ChannelsGetDescription;
    decltype(&tvnet_ChannelsSettingsAllowed) channelSettingsAllowed = tvnet_ChannelsSettingsAllowed;
    decltype(&tvnet_ChannelsEnable) enableChannel = tvnet_ChannelsEnable;
    decltype(&tvnet_GetInAppMessageCount) messageCount = tvnet_GetInAppMessageCount;
    decltype(&tvnet_GetInAppMessageType) messageType = tvnet_GetInAppMessageType;
    decltype(&tvnet_GetInAppMessageText) messageText = tvnet_GetInAppMessageText;
    decltype(&tvnet_ProcessInAppMessage) processMessage = tvnet_ProcessInAppMessage;
    decltype(&tvnet_LanguageSupportIsEnabled) languageSupport = tvnet_LanguageSupportIsEnabled;
};

// Methods that have to be replaced in a subclass are virtual; the others can still be steered
// through the SLibrary table. The language dialog sees only its own interface, which openLink(id)
// and isLanguageSupportEnabled() fulfil.
class CTvlInetManager : public vesk::CObject, public virtual common::dialog::wx::ILanguageDialogInternet {
public:
    class IListener : public virtual vesk::IBase {
    public:
        // Runs inside the library's callback, so the library call that triggered it may not have
        // returned yet.
        virtual void closeApplication() = 0;
    };

    // The table is copied into the manager and already used during construction. Replacements must
    // be filled in beforehand; changing the caller's struct later has no effect.
    CTvlInetManager(uint32_t parent, const vesk::String& productName, const vesk::String& productId,
                    const vesk::String& version, bool versionState, const vesk::String& linkParameter,
                    const vesk::String& registryKey, const vesk::String& language, const vesk::String& baseFolder,
                    const vesk::String& userDataFolder, bool useRegistry, const SLibrary& library = SLibrary());
    // Ends the library's state. The close callback holds a plain pointer to this object, so no
    // callback may come after this.
    ~CTvlInetManager() override;

    void setListener(const vesk::P<IListener>& listener);
    void setOption(int32_t option, bool value);
    // Works once per manager; later calls do nothing, whatever value they bring. The destructor
    // doesn't call it.
    virtual void shutdown(int32_t value);

    int32_t getMenuItemCount(int32_t menu);
    // Turns a position in a menu into the item's id. processMenuItem and getMenuItemTextByMenuId
    // expect that id, not the index.
    int32_t getMenuItemId(int32_t menu, int32_t index);
    vesk::String getMenuItemText(int32_t menu, int32_t index);
    // The image arrives as a zero-terminated wide text like the other results, not as raw PNG
    // bytes. It is empty when the library answers null.
    vesk::String getMenuItemImagePng(int32_t menu, int32_t index);
    vesk::String getMenuItemTextByMenuId(int32_t id);
    virtual bool processMenuItem(int32_t id);
    virtual vesk::String getProductDisplayVersion(const vesk::String& version);

    // Adds the product id, version, link parameter and language kept since construction to the
    // target and extra text. The result is empty when the library returns null.
    vesk::String makeLinkUrl(const vesk::String& target, const vesk::String& extra);
    // Opens only http and https addresses, in the default browser.
    bool openLink(int32_t id) override;
    // Does the work for the one-argument form too, which passes an empty extra text.
    bool openLink(int32_t id, const vesk::String& extra);
    bool isLanguageSupportEnabled() override;
    bool openUri(const vesk::IURI& uri);

    // The manager keeps no file list of its own: clearing, adding and sending go straight to the
    // library, so a new report starts with the clearing call.
    void problemReportClearFiles();
    void problemReportAddFile(const vesk::IURI& file);
    bool problemReportSend();
    // The result and closeApplication are never both true, so check closeApplication when the
    // answer is false.
    bool canContactSupport(bool& closeApplication);
    void setProblemReportEndpoint(const vesk::String& address, const vesk::String& caFile);

    // The news channels by name ("-updates-") and the in-app messages (type 2: an update).
    virtual bool isChannelEnabled(const vesk::String& channel);
    // The service channels the user may opt in to, by index and id.
    virtual int32_t getChannelCount();
    // Turns an index into the id text that the other channel methods take.
    virtual vesk::String getChannelId(int32_t index);
    virtual vesk::String getChannelName(const vesk::String& channel);
    virtual vesk::String getChannelDescription(const vesk::String& channel);
    virtual bool isChannelSettingsAllowed(const vesk::String& channel);
    virtual void enableChannels(const vesk::String& channel, bool enabled);
    virtual int32_t getInAppMessageCount();
    virtual int32_t getInAppMessageType(int32_t index);
    virtual vesk::String getInAppMessageText(int32_t index);
    virtual bool processInAppMessage(int32_t index);

    const std::map<int32_t, vesk::String>& getLinkTargets() const { return m_linkTargets; }

private:
    static void onClose(void* self);
    // Use it only for wide texts the library allocated, and once per pointer, because it frees its
    // argument.
    vesk::String taken(char16_t* text);

    SLibrary m_lib;
    // Handed to the library with the operations that may need a window: menu items, messages,
    // sending a report and the support check.
    uint32_t m_parent;
    // Id, version, link parameter and language are needed again for each link. They have no
    // setter, so links keep the values given at construction.
    vesk::String m_productId, m_version, m_linkParameter, m_language, m_productName, m_registryKey, m_baseFolder;
    bool m_shutDown = false;
    std::map<int32_t, vesk::String> m_linkTargets;
    // Null until setListener is called, and it may be set to null again; onClose checks for that.
    vesk::P<IListener> m_listener;
};

}  // namespace tvl_manager2
