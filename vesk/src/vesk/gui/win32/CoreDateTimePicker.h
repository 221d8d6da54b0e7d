// The core date-time picker: a wxDatePickerCtrl or a wxTimePickerCtrl, fixed at creation.
#pragma once

#include "vesk/gui/DateTimePicker.h"
#include "vesk/gui/win32/CoreWindow.h"

namespace vesk::gui::win32 {

class CCoreDateTimePicker : public CCoreWindow, public virtual ICoreDateTimePicker {
public:
    CCoreDateTimePicker(IDateTimePicker* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd, bool dateMode);

    // A record naming no real date or time leaves the control as it is.
    void setDateTime(const SDateTime& value) override;
    SDateTime getDateTime() override;
    // GTK's pickers show the locale's format only; a format has no effect.
    void setFormat(const String&) override {}
    void addDateTimeChangeListenerObserved(IDateTimePickerDateTimeChangeListener* listener) override { m_listeners.addFrail(listener); }
    void addDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener) override { m_listeners.add(listener); }
    bool removeDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener) override { return m_listeners.remove(listener); }

    CSize getWindowSizeForContentSize(const CSize& size) override;
    CSizeHint computePreferredSize(int32_t kind) override;

protected:
    bool handleMessage(wxEvent& event) override;

private:
    IDateTimePicker* m_owner;
    TFrailArray<IDateTimePickerDateTimeChangeListener> m_listeners;
    bool m_dateMode;
    // GTK holds no milliseconds: kept here with the time they belong to.
    int32_t m_millisecond = 0;
    int32_t m_millisecondOf = -1;
};

class CCoreDateTimePickerFactory : public CObject, public virtual ICoreDateTimePickerFactory {
public:
    explicit CCoreDateTimePickerFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreDateTimePicker> create(IWindow* window, IValueList* options, bool flag, bool dateMode) override;

private:
    IWin32WindowSystem* m_system;
};

}  // namespace vesk::gui::win32
