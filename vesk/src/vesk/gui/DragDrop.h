// Drag and drop: a drag of data out of a window (or within the program), and what a window's drop
// target asks of its listener while data is dragged over it. Effects: none 0, copy 1, move 2, link 4;
// a set of effects is their bitwise or.
#pragma once

#include <cstdint>

#include "vesk/Object.h"

namespace vesk {
class IMultiFormatData;
}

namespace vesk::gui {

enum : int32_t { kDropEffectNone = 0, kDropEffectCopy = 1, kDropEffectMove = 2, kDropEffectLink = 4 };

class IDragDropOperation;
class IDragDropTargetEvent;

class IDragDropListener : public virtual IBase {
public:
    // While the drag runs; the operation's effect is the one the pointer would drop with now.
    virtual void onDragDropFeedback(IDragDropOperation* operation) = 0;
    // The drag has ended; the operation's effect is its result (0: nothing dropped).
    virtual void onDragDropFinished(IDragDropOperation* operation) = 0;
};

class IDragDropOperation : public virtual IBase {
public:
    // Runs the drag and returns when it has ended; a second call raises CError.
    virtual void start() = 0;
    virtual bool isStarted() = 0;
    virtual bool isFinished() = 0;
    virtual P<IMultiFormatData> getData() = 0;
    virtual int32_t getAllowedEffects() = 0;
    virtual int32_t getEffect() = 0;
    // Kept and handed back; the drag does not use it.
    virtual void setAssociatedObject(IBase* object) = 0;
    virtual P<IBase> getAssociatedObject() = 0;
    virtual void addDragDropListener(IDragDropListener* listener) = 0;
    virtual void addDragDropListenerCounted(IDragDropListener* listener) = 0;
    virtual void removeDragDropListener(IDragDropListener* listener) = 0;
};

// What a window's drop target asks while data is dragged over it, each time with the current event.
class IDropTargetListener : public virtual IBase {
public:
    virtual int32_t getAcceptedEffects(IDragDropTargetEvent* event) = 0;
    virtual void onDragEnter(IDragDropTargetEvent* event) = 0;
    virtual void onDragOver(IDragDropTargetEvent* event) = 0;
    virtual void onDragLeave(IDragDropTargetEvent* event) = 0;
    virtual void onDrop(IDragDropTargetEvent* event) = 0;
};

}  // namespace vesk::gui
