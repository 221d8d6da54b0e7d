// The embedded web browser as callers see it: a foundation window showing web pages, with navigation
// (optionally posting form data), HTML from a stream, the page's document, window.external functions
// and the listeners of its navigation.
#pragma once

#include <cstdint>
#include <map>

#include "html/Html.h"
#include "vesk/Stream.h"
#include "vesk/URI.h"
#include "vesk/gui/Window.h"

namespace webbrowser {

using CFormData = std::map<vesk::String, vesk::String, vesk::StringLess>;

class IWebBrowserListener : public virtual vesk::IBase {
public:
    // False leaves "about:blank" in place of the engine's error page.
    virtual bool onNavigateError(const vesk::IURI* address, int32_t status, const vesk::String& target) = 0;
    virtual void onTitleChange(const vesk::String& title) = 0;
    // False cancels the navigation.
    virtual bool onBeforeNavigate(const vesk::IURI* address) = 0;
    // False cancels the new window; no window is ever opened.
    virtual bool onNewWindow(const vesk::IURI* address) = 0;
    virtual void onDocumentComplete(const vesk::IURI* address) = 0;
    virtual void onProgressChange(int64_t maximum, int64_t progress) = 0;
    virtual void onStatusTextChange(const vesk::String& text) = 0;
};

class IWebBrowserWindow : public virtual vesk::gui::IWindow, public virtual vesk::IBase {
public:
    virtual void lockUpdate() = 0;
    virtual void unlockUpdate() = 0;
    virtual void navigate(const vesk::IURI& address, const CFormData& post, const CFormData& headers,
                          const vesk::String& target) = 0;
    virtual void navigate(const vesk::IURI& address, const CFormData& post, const vesk::String& target) = 0;
    virtual void navigate(const vesk::IURI& address, const vesk::String& target) = 0;
    virtual void navigateAndWait(const vesk::IURI& address, const CFormData& post, const CFormData& headers,
                                 const vesk::String& target) = 0;
    virtual void navigateAndWait(const vesk::IURI& address, const CFormData& post, const vesk::String& target) = 0;
    virtual void navigateAndWait(const vesk::IURI& address, const vesk::String& target) = 0;
    virtual void loadHtml(const vesk::P<vesk::IInStream>& stream) = 0;
    virtual void loadHtmlAndWait(const vesk::P<vesk::IInStream>& stream) = 0;
    virtual vesk::P<html::IHtmlDocument> getDocument() = 0;
    virtual void refresh() = 0;
    virtual void setOptions(uint32_t options) = 0;
    virtual void addListener(IWebBrowserListener* listener) = 0;
    virtual void addListenerCounted(IWebBrowserListener* listener) = 0;
    virtual bool removeListener(IWebBrowserListener* listener) = 0;
    virtual void addExternalMethod(const vesk::String& name) = 0;
    virtual void setExternalListener(html::IHtmlExternalListener* listener) = 0;
    virtual void setExternalListenerCounted(html::IHtmlExternalListener* listener) = 0;
};

}  // namespace webbrowser
