// Every change the editor makes to the elements of a container, as an undoable operation.
#pragma once

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/richtext/richtextbuffer.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "graphics/Animation.h"
#include "graphics/GraphicContainer.h"
#include "graphics/Resources.h"
#include "graphics/SimpleElements.h"
#include "graphics/components/Operation.h"

namespace graphics::components {

// The elements are gathered with addElement before execute runs, and the later classes work on
// that list. Each one is held through a vesk::P, so the operation keeps its own reference to an
// element that has left the container and can still put it back.
class COperationElement : public COperationEditor {
public:
    COperationElement(const vesk::P<CGraphicContainer>& container, const wxString& name)
        : COperationEditor(name), m_container(container) {}

    // There is no check for null or for an element already in the list; one added twice is held
    // twice and counted twice.
    void addElement(const vesk::P<CGraphicElement>& element) { m_elements.push_back(element); }
    int getElementCount() const { return int(m_elements.size()); }
    // An index out of range throws std::out_of_range. That includes negative ones, which the cast
    // to size_t turns into huge values.
    vesk::P<CGraphicElement> getElement(int i) const { return m_elements.at(size_t(i)); }
    vesk::P<CGraphicContainer> getContainer() const { return m_container; }
    // The editor drops its selection after such an operation.
    virtual bool clearsSelection() const { return false; }

protected:
    std::vector<vesk::P<CGraphicElement>> m_elements;
    vesk::P<CGraphicContainer> m_container;
};

class COperationNewElement : public COperationElement {
public:
    using COperationElement::COperationElement;
    bool execute() override;
    void undo() override;
    int getType() const override { return kNewElement; }
};

class COperationDeleteElement : public COperationElement {
public:
    using COperationElement::COperationElement;
    bool execute() override;
    // Each element back at its recorded place, lowest first; one that was not there stays out.
    void undo() override;
    int getType() const override { return kDeleteElement; }

private:
    // Places to restore on undo. Going up from the lowest keeps each index valid: with A B C D
    // less B (1) and D (3), A C is left; B at 1 gives A B C, and then D fits at 3. The other way
    // round, 3 would lie past the end.
    std::vector<int> m_positions;
};

class COperationFrontBack : public COperationElement {
public:
    COperationFrontBack(const vesk::P<CGraphicContainer>& container, const wxString& name, bool toFront)
        : COperationElement(container, name), m_toFront(toFront) {}
    bool execute() override;
    void undo() override;
    int getType() const override { return kFrontBack; }
    bool isToFront() const { return m_toFront; }

private:
    bool m_toFront;
    // The direction alone cannot undo the move, because bringing an element to the front or back
    // loses its former place.
    std::vector<int> m_positions;
};

// Selection is dropped because the selected texts may be the ones that circles have replaced. As
// each run makes new circles, a redo changes the objects in the map: read getReplacements again
// after every execute and keep no circle from an earlier run.
class COperationConvertToTextCircle : public COperationElement {
public:
    using Replacements = std::map<CGraphicElement*, vesk::P<CGraphicTextCircle>>;
    using COperationElement::COperationElement;
    // Every run makes new circles; an element that is no text raises CCastError.
    bool execute() override;
    void undo() override;
    int getType() const override { return kConvertToTextCircle; }
    bool clearsSelection() const override { return true; }
    const Replacements& getReplacements() const { return m_replacements; }

private:
    // Keyed by the plain pointer of the old element, which stays valid as long as m_elements holds
    // a reference to that element.
    Replacements m_replacements;
};

class COperationMove : public COperationElement {
public:
    using COperationElement::COperationElement;
    // The class stores no former positions, just this offset, so it must not change between
    // execute and undo.
    void setOffset(const CPointD& offset) { m_offset = offset; }
    CPointD getOffset() const { return m_offset; }
    // False without elements.
    bool execute() override;
    void undo() override;

private:
    CPointD m_offset;
};

class COperationResize : public COperationElement {
public:
    // 0 the element size, 1 the rotated bounding size.
    COperationResize(const vesk::P<CGraphicContainer>& container, const wxString& name, int mode)
        : COperationElement(container, name), m_mode(mode) {}
    void setDelta(const CPointD& delta) { m_delta = delta; }
    CPointD getDelta() const { return m_delta; }
    bool execute() override;
    void undo() override;

private:
    // Takes the direction as a sign, so that m_delta itself can stay the same for both ways.
    void apply(double sign);
    CPointD m_delta;
    int m_mode;
};

class COperationRotate : public COperationElement {
public:
    COperationRotate(const vesk::P<CGraphicContainer>& container, const wxString& name, double angle)
        : COperationElement(container, name), m_angle(angle) {}
    double getAngle() const { return m_angle; }
    bool execute() override;
    void undo() override;

private:
    double m_angle;
};

class COperationMirror : public COperationElement {
public:
    using COperationElement::COperationElement;
    // index 0 mirror-x, 1 mirror-y; -1 leaves it, 0 clears, 1 sets.
    void setMirror(int index, int value) {
        // Any other index is ignored without notice. The test comes before the cast, since -1 as a
        // size_t would write far outside the array. The value is stored unchecked.
        if (index == 0 || index == 1) m_mirror[size_t(index)] = value;
    }
    bool execute() override;
    void undo() override;

private:
    void apply(bool undoing);
    // Both axes start at -1, so setting one does not touch the other: setMirror(0, 1) gives {1,
    // -1}, which sets mirror-x and leaves mirror-y alone.
    std::array<int, 2> m_mirror{-1, -1};
};

class COperationGroupElements : public COperationElement {
public:
    using COperationElement::COperationElement;
    bool execute() override;
    void undo() override;
    // Reads 0 until a run has stored an id, so ask after execute.
    int getLastGroupId() const { return m_groupId; }

protected:
    // A list of ids for each element, as an element can be in more than one group.
    std::vector<std::vector<int>> m_savedGroups;
    int m_groupId = 0;
    bool m_hasRun = false;
};

// Replaces execute but inherits undo, so its execute has to leave m_savedGroups in the form that
// the grouping class's undo reads.
class COperationUngroupElements : public COperationGroupElements {
public:
    using COperationGroupElements::COperationGroupElements;
    void addGroupId(int id) { m_groupIds.push_back(id); }
    bool execute() override;

private:
    std::vector<int> m_groupIds;
};

// Runs several operations as one undoable step. Since add takes any COperation, a stack can hold
// another stack. The order of adding matters: COperationGrowTexts, for one, has to come after the
// operations whose result it grows.
class COperationStackElement : public COperationElement {
public:
    using COperationElement::COperationElement;
    // With shareElements the stack's own elements are added to the sub-operation too.
    void add(const vesk::P<COperation>& operation, bool shareElements);
    int getOperationCount() const { return int(m_operations.size()); }
    vesk::P<COperation> getOperation(int i) const { return m_operations.at(size_t(i)); }
    bool execute() override;
    void undo() override;

private:
    std::vector<vesk::P<COperation>> m_operations;
};

// Holds both the old and the new state, so the caller must fill in both sides before the first
// execute; undo has only the old values given here to go back to.
class COperationImageChangeBitmap : public COperationElement {
public:
    using COperationElement::COperationElement;
    // Stores a wxBitmap of its own, so the caller keeps ownership of the argument. Copying is
    // cheap because wxBitmap shares its pixel data by reference count. Null clears the stored
    // bitmap.
    void setOldBitmap(const wxBitmap* bitmap) { m_oldBitmap.reset(bitmap ? new wxBitmap(*bitmap) : nullptr); }
    void setNewBitmap(const wxBitmap* bitmap) { m_newBitmap.reset(bitmap ? new wxBitmap(*bitmap) : nullptr); }
    void setOldName(const wxString& name) { m_oldName = name; }
    void setNewName(const wxString& name) { m_newName = name; }
    void setOldFileName(const wxFileName& name) { m_oldFileName = name; }
    void setNewFileName(const wxFileName& name) { m_newFileName = name; }
    bool execute() override;
    void undo() override;

private:
    std::unique_ptr<wxBitmap> m_oldBitmap, m_newBitmap;
    wxString m_oldName, m_newName;
    wxFileName m_oldFileName, m_newFileName;
};

class COperationSetModified : public COperationElement {
public:
    COperationSetModified(const vesk::P<CGraphicContainer>& container, const wxString& name, bool modified)
        : COperationElement(container, name), m_modified(modified) {}
    bool execute() override;
    void undo() override;

private:
    bool m_modified;
    // One flag for each element, because a single new value may replace flags that differed.
    std::vector<bool> m_savedModified;
};

class COperationAssignElement : public COperationElement {
public:
    COperationAssignElement(const vesk::P<CGraphicContainer>& container, const wxString& name,
                            const vesk::P<CGraphicElement>& source)
        : COperationElement(container, name), m_source(source) {}
    bool execute() override;
    // Selection and visibility marks stay as they are.
    void undo() override;

private:
    // Held by reference count, so that a redo can still read the source after its other owners
    // have let it go.
    vesk::P<CGraphicElement> m_source;
    std::vector<vesk::P<CGraphicElement>> m_backups;
};

class COperationSetRichTextBuffer : public COperationElement {
public:
    COperationSetRichTextBuffer(const vesk::P<CGraphicContainer>& container, const wxString& name);
    // The editor's own factory: the skin manager's would give the copies its black basic style.
    void setFactory(const vesk::P<ICreateRichTextBufferFactory>& factory);
    // The const pointer stays the caller's; the operation owns its buffers through unique_ptr and
    // must not adopt this one.
    void setBuffer(const wxRichTextBuffer* buffer);
    bool execute() override;
    void undo() override;

private:
    vesk::P<ICreateRichTextBufferFactory> m_factory;
    std::unique_ptr<wxRichTextBuffer> m_newBuffer;
    std::unique_ptr<wxRichTextBuffer> m_oldBuffer;
};

// The container's texts grown to their texts (growTextsToFit) after the operations before it in a stack:
// undone, every element it moved or grew is back where it was.
class COperationGrowTexts : public COperationElement {
public:
    // The predicate is stored for as long as the operation lives, so whatever it captures by
    // reference must live that long too.
    COperationGrowTexts(const vesk::P<CGraphicContainer>& container, const wxString& name, int unitMode, double scale,
                        const CRectD& area, const CGraphicElement* skip,
                        std::function<bool(const CGraphicElement&)> keepsSize)
        : COperationElement(container, name), m_unitMode(unitMode), m_scale(scale), m_area(area), m_skip(skip),
          m_keepsSize(std::move(keepsSize)) {}
    bool execute() override;
    void undo() override;

private:
    // Growing changes an element's centre and size, so these two are enough to put it back. The
    // element is held by reference, which keeps a snapshot usable after the element has left the
    // container.
    struct SPlace {
        vesk::P<CGraphicElement> element;
        CPointD centre, size;
    };
    // Takes the whole container and not m_elements, because a growing text can push other elements
    // aside.
    static std::vector<SPlace> placesOf(const CGraphicContainer& container);
    static void restore(const std::vector<SPlace>& places);
    int m_unitMode;
    double m_scale;
    CRectD m_area;
    // A plain pointer, unlike those in SPlace: it does not keep the element alive.
    const CGraphicElement* m_skip;
    std::function<bool(const CGraphicElement&)> m_keepsSize;
    // One snapshot for each direction; restore works with either.
    std::vector<SPlace> m_before, m_after;
    bool m_done = false;
};

class COperationClearElement : public COperationElement {
public:
    using COperationElement::COperationElement;
    bool execute() override;
    void undo() override;

private:
    // Clearing loses the content, so whole elements are kept for undo, not single values.
    std::vector<vesk::P<CGraphicElement>> m_backups;
};

class COperationChangeAnimation : public COperationElement {
public:
    using COperationElement::COperationElement;
    // Keeps a reference to the caller's object and makes no clone, so later changes to that
    // animation show here too.
    void setAnimation(const vesk::P<animation::IAnimation>& animation) { m_animation = animation; }
    bool execute() override;
    void undo() override;

private:
    vesk::P<animation::IAnimation> m_animation;
    // One new animation may replace several different ones, hence a saved entry for each element.
    std::vector<vesk::P<animation::IAnimation>> m_savedAnimations;
};

class COperationSetCircleType : public COperationElement {
public:
    using COperationElement::COperationElement;
    // 0 convex, 1 concave.
    void setCircleType(int type) { m_circleType = type; }
    bool execute() override;
    void undo() override;

private:
    int m_circleType = 0;
    // The former type of each element, since a mixed selection cannot be restored from one value.
    std::vector<int> m_savedTypes;
};

}  // namespace graphics::components
