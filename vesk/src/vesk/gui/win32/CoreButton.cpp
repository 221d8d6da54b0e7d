#include "vesk/gui/win32/CoreButton.h"

#include <wx/button.h>

#include <string>

#include "vesk/gui/win32/NativeControl.h"
#include "vesk/gui/win32/WindowSystem.h"
#include "vesk/gui/win32/WxText.h"

namespace vesk::gui::win32 {

namespace {
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
int32_t edgeX() { return systemMetric(wxSYS_EDGE_X, 2); }
int32_t edgeY() { return systemMetric(wxSYS_EDGE_Y, 2); }
}  // namespace

// ---- push button

CCoreButton::CCoreButton(IButton* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreWindow(owner, windowSystem, hwnd, true), m_owner(owner) {
    setText(owner->getText());
    copyListenerEntries(owner->getButtonListeners(), m_listeners);
}

void CCoreButton::setText(const String& text) {
    CCoreWindow::setText(String::fromStdString(replaceAll(text.isNull() ? std::string() : text.toStdString(), "&", "&&")));
}

String CCoreButton::rawText() { return CCoreWindow::getText(); }

String CCoreButton::getText() { return String::fromStdString(replaceAll(rawText().toStdString(), "&&", "&")); }

CSize CCoreButton::getWindowSizeForContentSize(const CSize& size) {
    return CSize{size.width + 2 * edgeX() + 8, size.height + 2 * edgeY() + 6};
}

CSizeHint CCoreButton::computePreferredSize(int32_t kind) {
    if (kind == 2) return CSizeHint{-1, -1, true, true};
    const CSize size = getWindowSizeForContentSize(getTextExtent(getText(), nullptr, 0, 0));
    return CSizeHint{size.width, size.height, true, true};
}

void CCoreButton::fireClick() {
    P<IBase> keep = P<IBase>::share(static_cast<IBase*>(m_owner));
    m_listeners.notifyNewestFirst([&](IButtonListener* listener) { listener->buttonClicked(m_owner); });
    for (const auto& callback : m_owner->getClickCallbacks()) callback(m_owner);
}

bool CCoreButton::handleMessage(wxEvent& event) {
    if (event.GetEventType() == wxEVT_BUTTON && getHWND() && event.GetEventObject() == getHWND()) fireClick();
    return CCoreWindow::handleMessage(event);
}

P<ICoreButton> CCoreButtonFactory::create(IWindow* window, IValueList*, bool) {
    return createControlCore<CCoreButton, IButton>(window, m_system, [](wxWindow* parent, int32_t id) -> wxWindow* {
        return new wxButton(parent, id, wxEmptyString, wxPoint(0, 0), wxSize(0, 0));
    });
}

}  // namespace vesk::gui::win32
