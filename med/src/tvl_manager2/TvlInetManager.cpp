/*
 * Passes the program's internet and update requests to a C library through the function table in
 * m_lib. The constructor must run first, because it initialises the library and hands it the
 * product's identity, and the destructor ends it. Text going in is wrapped in a temporary Wide,
 * while text coming out is copied and given back to the library's own free function. Menu, report
 * and message operations return a status code that acted() turns into a boolean. Links go from an
 * id through m_linkTargets and makeLinkUrl to openUri, which decides whether the browser is
 * started.
 */
#include "tvl_manager2/TvlInetManager.h"

#include <string>

#include <wx/utils.h>

namespace tvl_manager2 {

namespace {

// The library takes zero-terminated UTF-16; the text lives as long as the holder.
struct Wide {
    // The pointer is valid only while this holder exists. A temporary Wide in an argument list
    // lasts until the whole call statement ends, so it covers the library call but nothing after
    // it.
    explicit Wide(const vesk::String& text) : held(text.toWChar()) {}
    operator const char16_t*() const { return held.wc_str(); }
    vesk::String held;
};

// Acting operations: 1 and 7 are failures.
bool acted(int32_t code) { return code != 1 && code != 7; }

}  // namespace

CTvlInetManager::CTvlInetManager(uint32_t parent, const vesk::String& productName, const vesk::String& productId,
                                 const vesk::String& version, bool versionState, const vesk::String& linkParameter,
                                 const vesk::String& registryKey, const vesk::String& language,
                                 const vesk::String& baseFolder, const vesk::String&, bool useRegistry,
                                 const SLibrary& library)
    : m_lib(library), m_parent(parent), m_productId(productId), m_version(version), m_linkParameter(linkParameter),
      m_language(language), m_productName(productName), m_registryKey(registryKey), m_baseFolder(baseFolder) {
    // Comes before the other library calls, which all work on the state set up here; the
    // destructor's destroy is its counterpart.
    m_lib.init(2);
    m_lib.setBaseFolder(Wide(baseFolder));
    if (useRegistry) {
        // The same subkey is used under the machine and the user root: a registryKey of
        // "Software\App" gives "Software\App\tvl_inet" in both. Without useRegistry neither key
        // nor product.xml is passed on.
        vesk::String key = registryKey + vesk::String("\\tvl_inet");
        m_lib.setRegistryKey(TVNET_HKEY_LOCAL_MACHINE, Wide(key));
        m_lib.setUserRegistryKey(TVNET_HKEY_CURRENT_USER, Wide(key));
        m_lib.setProductFile(Wide(baseFolder + vesk::String("\\product.xml")));
    }
    m_lib.setProductID(Wide(productId));
    m_lib.setProductName(Wide(productName));
    m_lib.setProductVersion(Wide(version));
    m_lib.setProductLang(Wide(language));
    // A true flag sends the value 0; a false one makes no call and leaves the library's own state
    // as it is.
    if (versionState) m_lib.setProductVersionState(0);
    // The ids are keys, not positions, and have gaps: 10, 11 and 15 have no name.
    for (auto [id, name] : std::initializer_list<std::pair<int32_t, const char*>>{
             {3, "friend"}, {4, "advertising"}, {5, "newsletter"}, {6, "homepage"}, {7, "products"}, {8, "support"},
             {9, "update"}, {12, "mytervalon"}, {13, "translation"}, {14, "product"}, {16, "moredownloads"},
             {17, "marketplace"}})
        m_linkTargets[id] = vesk::String(name);
}

CTvlInetManager::~CTvlInetManager() { m_lib.destroy(); }

// Takes over a text the library allocated: the copy must be made before the free, and the pointer
// is dead afterwards. Null gives an empty text and nothing is freed. The length counts UTF-16
// units, so a character outside the basic plane counts as two.
vesk::String CTvlInetManager::taken(char16_t* text) {
    if (!text) return vesk::String("");
    vesk::String copy = vesk::String::copyFromWChar(text, int(std::char_traits<char16_t>::length(text)));
    m_lib.freeWideString(text);
    return copy;
}

// Static because the library takes a plain function pointer; self is the manager that setListener
// registered with it. Without a listener the request is dropped.
void CTvlInetManager::onClose(void* self) {
    auto* manager = static_cast<CTvlInetManager*>(self);
    if (manager->m_listener) manager->m_listener->closeApplication();
}

void CTvlInetManager::setListener(const vesk::P<IListener>& listener) {
    // Stored before the callback is registered, so a request arriving at once already finds the
    // listener.
    m_listener = listener;
    m_lib.setCloseCallback(&CTvlInetManager::onClose, this);
}

void CTvlInetManager::setOption(int32_t option, bool value) { m_lib.setOption(option, value ? 1 : 0); }

void CTvlInetManager::shutdown(int32_t value) {
    if (m_shutDown) return;
    // Set before the library call, so a second call made during it returns too. Only the first
    // value counts: shutdown(1) followed by shutdown(0) passes on just the 1.
    m_shutDown = true;
    m_lib.shutdown(value);
}

int32_t CTvlInetManager::getMenuItemCount(int32_t menu) { return m_lib.menuCount(menu); }
int32_t CTvlInetManager::getMenuItemId(int32_t menu, int32_t index) { return m_lib.menuId(menu, index); }
vesk::String CTvlInetManager::getMenuItemText(int32_t menu, int32_t index) { return taken(m_lib.menuText(menu, index)); }
vesk::String CTvlInetManager::getMenuItemImagePng(int32_t menu, int32_t index) {
    return taken(m_lib.menuImage(menu, index));
}
vesk::String CTvlInetManager::getMenuItemTextByMenuId(int32_t id) { return taken(m_lib.menuTextById(id)); }
bool CTvlInetManager::processMenuItem(int32_t id) { return acted(m_lib.processMenuItem(m_parent, id)); }
vesk::String CTvlInetManager::getProductDisplayVersion(const vesk::String& version) {
    return taken(m_lib.displayVersion(Wide(version)));
}

vesk::String CTvlInetManager::makeLinkUrl(const vesk::String& target, const vesk::String& extra) {
    // This text is narrow, unlike the others, so it can't go through taken() and has to be
    // released with freeString.
    char* address = m_lib.makeLink(Wide(target), Wide(m_productId), Wide(m_version), Wide(m_linkParameter),
                                   Wide(m_language), Wide(extra));
    if (!address) return vesk::String("");
    vesk::String text = vesk::String::fromStdString(address);
    m_lib.freeString(address);
    return text;
}

bool CTvlInetManager::openLink(int32_t id) { return openLink(id, vesk::String("")); }

bool CTvlInetManager::isLanguageSupportEnabled() { return m_lib.languageSupport() != 0; }

bool CTvlInetManager::openLink(int32_t id, const vesk::String& extra) {
    // The lookup with [] adds a default-constructed text for an id that has no name, so the map
    // can grow here.
    vesk::String target = m_linkTargets[id];
    vesk::CURI uri(makeLinkUrl(target, extra));
    return openUri(uri);
}

bool CTvlInetManager::openUri(const vesk::IURI& uri) {
    std::string text = uri.toString().toStdString();
    // Only web addresses: a product file must not make the program open local files or run handlers.
    if (text.rfind("https://", 0) != 0 && text.rfind("http://", 0) != 0) return false;
    // The prefix tests above match only at position 0 and are case-sensitive. False therefore
    // means either a refused address or a browser that did not start.
    return wxLaunchDefaultBrowser(wxString::FromUTF8(text.c_str()));
}

void CTvlInetManager::problemReportClearFiles() { m_lib.reportClear(); }

void CTvlInetManager::problemReportAddFile(const vesk::IURI& file) {
    vesk::String path = vesk::pathFromURI(&file, false);
    m_lib.reportAdd(Wide(path));
}

bool CTvlInetManager::problemReportSend() { return acted(m_lib.reportSend(m_parent)); }

bool CTvlInetManager::canContactSupport(bool& closeApplication) {
    int32_t code = m_lib.canContactSupport(m_parent);
    // Written on every call, whatever the caller had in it. Code 8 gives true with
    // closeApplication false, code 1 gives false with closeApplication true, and any other code,
    // such as 7, leaves both false.
    closeApplication = code == 1;
    return code == 8;
}

void CTvlInetManager::setProblemReportEndpoint(const vesk::String& address, const vesk::String& caFile) {
    m_lib.setReportEndpoint(Wide(address), Wide(caFile));
}

bool CTvlInetManager::isChannelEnabled(const vesk::String& channel) {
    return m_lib.channelEnabled(Wide(channel)) != 0;
}
int32_t CTvlInetManager::getChannelCount() { return m_lib.channelCount(); }
vesk::String CTvlInetManager::getChannelId(int32_t index) { return taken(m_lib.channelId(index)); }
vesk::String CTvlInetManager::getChannelName(const vesk::String& channel) {
    return taken(m_lib.channelName(Wide(channel)));
}
vesk::String CTvlInetManager::getChannelDescription(const vesk::String& channel) {
    return taken(m_lib.channelDescription(Wide(channel)));
}
bool CTvlInetManager::isChannelSettingsAllowed(const vesk::String& channel) {
    return m_lib.channelSettingsAllowed(Wide(channel)) != 0;
}
void CTvlInetManager::enableChannels(const vesk::String& channel, bool enabled) {
    m_lib.enableChannel(Wide(channel), enabled ? 1 : 0);
}
int32_t CTvlInetManager::getInAppMessageCount() { return m_lib.messageCount(); }
int32_t CTvlInetManager::getInAppMessageType(int32_t index) { return m_lib.messageType(index); }
vesk::String CTvlInetManager::getInAppMessageText(int32_t index) { return taken(m_lib.messageText(index)); }
bool CTvlInetManager::processInAppMessage(int32_t index) { return acted(m_lib.processMessage(m_parent, index)); }

}  // namespace tvl_manager2
