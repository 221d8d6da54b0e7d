/*
 * Puts a wx date picker or time picker behind one date-time record, with a mode fixed at
 * construction deciding which half of the record is read and written. The time picker holds whole
 * seconds, so setDateTime remembers the milliseconds together with the second of the day they
 * belong to, and getDateTime returns them only while the control still shows that second. A user's
 * change arrives in handleMessage, which drops the remembered milliseconds, then tells the
 * listeners and after them the owner's callbacks.
 */
#include "vesk/gui/win32/CoreDateTimePicker.h"

#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/timectrl.h>

#include "vesk/gui/win32/NativeControl.h"

namespace vesk::gui::win32 {

namespace {
int32_t edgeX() { return systemMetric(wxSYS_EDGE_X, 2); }
int32_t edgeY() { return systemMetric(wxSYS_EDGE_Y, 2); }

// 01:02:03 gives 3723. Valid times lie between 0 and 86399, so the -1 in m_millisecondOf matches
// none of them.
int32_t secondOfDay(int32_t hour, int32_t minute, int32_t second) { return (hour * 60 + minute) * 60 + second; }

bool isRealDate(const SDateTime& v) {
    if (v.year < 1 || v.year > 9999 || v.month < 1 || v.month > 12 || v.day < 1) return false;
    // Runs only once the month is known to be valid. wxDateTime counts months from 0, hence the -
    // 1; 29 February 2023 fails here because that month has 28 days.
    return v.day <= wxDateTime::GetNumberOfDays(wxDateTime::Month(v.month - 1), v.year);
}

bool isRealTime(const SDateTime& v) {
    return v.hour >= 0 && v.hour < 24 && v.minute >= 0 && v.minute < 60 && v.second >= 0 && v.second < 60 &&
           v.millisecond >= 0 && v.millisecond < 1000;
}

// The fields of the mode, every other 0.
SDateTime recordOf(const wxDateTime& value, bool dateMode, int32_t millisecond) {
    SDateTime out;
    // An invalid wx value yields the default record, for reads and for change events alike.
    if (!value.IsValid()) return out;
    if (dateMode) {
        out.year = value.GetYear();
        out.month = int32_t(value.GetMonth()) + 1;
        out.day = value.GetDay();
    } else {
        out.hour = value.GetHour();
        out.minute = value.GetMinute();
        out.second = value.GetSecond();
        out.millisecond = millisecond;
    }
    return out;
}
}  // namespace

CCoreDateTimePicker::CCoreDateTimePicker(IDateTimePicker* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd, bool dateMode)
    : CCoreWindow(owner, windowSystem, hwnd, true), m_owner(owner), m_dateMode(dateMode) {
    copyListenerEntries(owner->getDateTimeChangeListeners(), m_listeners);
}

void CCoreDateTimePicker::setDateTime(const SDateTime& v) {
    wxWindow* hwnd = getHWND();
    if (!hwnd) return;
    if (m_dateMode) {
        auto* picker = dynamic_cast<wxDatePickerCtrl*>(hwnd);
        if (!picker || !isRealDate(v)) return;
        picker->SetValue(wxDateTime(wxDateTime::wxDateTime_t(v.day), wxDateTime::Month(v.month - 1), v.year));
        return;
    }
    auto* picker = dynamic_cast<wxTimePickerCtrl*>(hwnd);
    if (!picker || !isRealTime(v)) return;
    // The picker takes a full date and time. Today's date is just a carrier, as recordOf reads no
    // date field in time mode.
    wxDateTime today = wxDateTime::Today();
    today.SetHour(wxDateTime::wxDateTime_t(v.hour)).SetMinute(wxDateTime::wxDateTime_t(v.minute)).SetSecond(wxDateTime::wxDateTime_t(v.second));
    picker->SetValue(today);
    // Setting 10:00:05.250 stores 250 here and 36005 as the second it belongs to.
    m_millisecond = v.millisecond;
    m_millisecondOf = secondOfDay(v.hour, v.minute, v.second);
}

SDateTime CCoreDateTimePicker::getDateTime() {
    wxWindow* hwnd = getHWND();
    if (!hwnd) return SDateTime{};
    if (m_dateMode) {
        auto* picker = dynamic_cast<wxDatePickerCtrl*>(hwnd);
        return picker ? recordOf(picker->GetValue(), true, 0) : SDateTime{};
    }
    auto* picker = dynamic_cast<wxTimePickerCtrl*>(hwnd);
    if (!picker) return SDateTime{};
    const wxDateTime value = picker->GetValue();
    if (!value.IsValid()) return SDateTime{};
    // If the picker has moved from 10:00:05 to 10:00:06, the stored second no longer matches and
    // the milliseconds read as 0.
    const bool same = secondOfDay(value.GetHour(), value.GetMinute(), value.GetSecond()) == m_millisecondOf;
    return recordOf(value, false, same ? m_millisecond : 0);
}

CSize CCoreDateTimePicker::getWindowSizeForContentSize(const CSize& size) {
    // With edges of 2, a text of 80 by 14 becomes 108 by 24.
    return CSize{size.width + 2 * edgeX() + 24, size.height + 2 * edgeY() + 6};
}

CSizeHint CCoreDateTimePicker::computePreferredSize(int32_t kind) {
    if (kind == 2) return CSizeHint{-1, -1, true, true};
    // A date-like sample of 13 characters, the same for both modes.
    const CSize size = getWindowSizeForContentSize(getTextExtent(u"WW.00.00.0000", nullptr, 0, 0));
    return CSizeHint{size.width, size.height, true, true};
}

bool CCoreDateTimePicker::handleMessage(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if ((type == wxEVT_DATE_CHANGED || type == wxEVT_TIME_CHANGED) && getHWND() && event.GetEventObject() == getHWND()) {
        // Both event types carry a wxDateEvent, which makes the cast valid. The value passed on
        // has 0 milliseconds.
        const SDateTime value = recordOf(static_cast<wxDateEvent&>(event).GetDate(), m_dateMode, 0);
        // Forgetting the second, not just the milliseconds, means that a user who returns to the
        // old time does not bring the old fraction back.
        if (!m_dateMode) m_millisecondOf = -1;
        // Holds the owner through the listeners and callbacks, since m_owner is a plain pointer
        // and either could release it.
        P<IBase> keep = P<IBase>::share(static_cast<IBase*>(m_owner));
        m_listeners.notifyNewestFirst([&](IDateTimePickerDateTimeChangeListener* listener) {
            listener->onDateTimeChanged(m_owner, m_dateMode, value);
        });
        for (const auto& callback : m_owner->getDateTimeCallbacks()) callback(m_owner, value);
    }
    return CCoreWindow::handleMessage(event);
}

P<ICoreDateTimePicker> CCoreDateTimePickerFactory::create(IWindow* window, IValueList*, bool, bool dateMode) {
    auto* owner = castTo<IDateTimePicker>(static_cast<IBase*>(window));
    int32_t id = 0;
    wxWindow* parent = nativeParentOf(window, &id);
    wxWindow* hwnd = nullptr;
    if (dateMode)
        hwnd = new wxDatePickerCtrl(parent, id, wxDefaultDateTime, wxPoint(0, 0), wxSize(0, 0), wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    else
        hwnd = new wxTimePickerCtrl(parent, id, wxDefaultDateTime, wxPoint(0, 0), wxSize(0, 0));
    // wx creates controls shown, so a window that is not visible needs its control hidden
    // explicitly.
    if (!window->isVisible()) hwnd->Hide();
    try {
        return vesk::create<CCoreDateTimePicker>(owner, m_system, hwnd, dateMode);
    } catch (...) {
        // If the core object cannot be built, the control would otherwise stay in its parent with
        // nothing behind it.
        hwnd->Destroy();
        throw;
    }
}

}  // namespace vesk::gui::win32
