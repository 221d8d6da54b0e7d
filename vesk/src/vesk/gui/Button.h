// Push buttons: what their core windows offer and what they need of their owners.
#pragma once

#include <functional>
#include <vector>

#include "vesk/FrailArray.h"
#include "vesk/gui/RGBAImage.h"
#include "vesk/gui/Window.h"

namespace vesk::gui {

class IButton;

class IButtonListener : public virtual IBase {
public:
    virtual void buttonClicked(IButton* button) = 0;
};

// A core window that shows a text.
class ICoreTextDisplay : public virtual ICoreWindow {};

class ICoreButton : public virtual ICoreTextDisplay {
public:
    virtual void addButtonListener(IButtonListener* listener) = 0;
    virtual void addButtonListenerObserved(IButtonListener* listener) = 0;
    virtual bool removeButtonListener(IButtonListener* listener) = 0;
};

// The owner of a core button.
class IButton : public virtual IWindow {
public:
    virtual P<IFrailEnum> getButtonListeners() = 0;
    // The callbacks of the click signal, in connection order.
    virtual std::vector<std::function<void(IButton*)>> getClickCallbacks() = 0;
};

class ICoreButtonFactory : public virtual IBase {
public:
    virtual P<ICoreButton> create(IWindow* window, IValueList* options, bool flag) = 0;
};

class ICoreImageButton : public virtual ICoreButton {
public:
    // Takes the image; the button shows it at its next paint.
    virtual void setImage(IImage* image) = 0;
};

// The owner of a core image button.
class IImageButton : public virtual IButton {
public:
    virtual P<IImage> getImage() = 0;
};

class ICoreImageButtonFactory : public virtual IBase {
public:
    virtual P<ICoreImageButton> create(IWindow* window, IValueList* options, bool flag) = 0;
};

}  // namespace vesk::gui
