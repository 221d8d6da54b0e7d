// Date-time pickers: what their core windows offer and what they need of their owners.
#pragma once

#include <functional>
#include <vector>

#include "vesk/FrailArray.h"
#include "vesk/Time.h"
#include "vesk/gui/Window.h"

namespace vesk::gui {

class IDateTimePicker;

class IDateTimePickerDateTimeChangeListener : public virtual IBase {
public:
    virtual void onDateTimeChanged(IDateTimePicker* picker, bool dateMode, const SDateTime& value) = 0;
};

class ICoreDateTimePicker : public virtual ICoreWindow {
public:
    // Date mode uses year, month and day, time mode hour to millisecond; every other field is 0.
    virtual void setDateTime(const SDateTime& value) = 0;
    virtual SDateTime getDateTime() = 0;
    virtual void setFormat(const String& format) = 0;
    virtual void addDateTimeChangeListenerObserved(IDateTimePickerDateTimeChangeListener* listener) = 0;
    virtual void addDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener) = 0;
    virtual bool removeDateTimeChangeListener(IDateTimePickerDateTimeChangeListener* listener) = 0;
};

class IDateTimePicker : public virtual IWindow {
public:
    // Called in list order after the change listeners.
    virtual std::vector<std::function<void(IDateTimePicker*, const SDateTime&)>> getDateTimeCallbacks() = 0;
    virtual P<IFrailEnum> getDateTimeChangeListeners() = 0;
};

class ICoreDateTimePickerFactory : public virtual IBase {
public:
    // dateMode: a date picker, else a time picker.
    virtual P<ICoreDateTimePicker> create(IWindow* window, IValueList* options, bool flag, bool dateMode) = 0;
};

}  // namespace vesk::gui
