/*
 * Carries out edits on the elements of a graphic container in such a way that they can be taken
 * back. An operation changes its elements in execute() and reverses this in undo(), either from
 * values it saved or by applying the opposite change. Saved values are matched to m_elements by
 * index, so the list must stay the same between the two calls. A redo is another execute(), which
 * is why the saved lists are cleared at its start. COperationStackElement joins several operations
 * into one that succeeds or fails as a whole.
 */
#include "graphics/components/ElementOperations.h"

#include <wx/time.h>

#include <algorithm>
#include <set>

#include "graphics/AnimationImage.h"
#include "graphics/ImageElement.h"
#include "graphics/SkinManager.h"
#include "graphics/TextElement.h"
#include "vesk/Time.h"

namespace graphics::components {

namespace {

// The callers use the result without a test, so an operation for one kind of element must be given
// only elements of that kind.
template <class T>
T* elementAs(const vesk::P<CGraphicElement>& element) {
    return vesk::castTo<T>(static_cast<vesk::IBase*>(element.get()));
}

// Takes the elements out, then puts each back at its place, lowest place first, so that every place
// counts in the final order. One recorded at -1 was not in the container and stays out.
void restorePositions(CGraphicContainer& container, const std::vector<vesk::P<CGraphicElement>>& elements,
                      const std::vector<int>& positions) {
    std::vector<std::pair<int, size_t>> order;
    for (size_t i = 0; i < elements.size() && i < positions.size(); ++i) {
        // The removal is repeated until nothing is found, so no second entry of the element stays
        // behind to shift the places.
        while (container.removeElement(elements[i])) {
        }
        if (positions[i] >= 0) order.emplace_back(positions[i], i);
    }
    // Suppose P, B, Q, A lost B from 1 and A from 3. B goes back first and gives P, B, Q, then A
    // finds its place 3. In the other order, A would meet a list of only two.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, i] : order) {
        container.addElement(elements[i]);
        container.moveElementTo(elements[i], position);
    }
}

}  // namespace

// ---- insert, delete, order

bool COperationNewElement::execute() {
    for (const auto& e : m_elements) m_container->addElement(e);
    return true;
}

// The operation still holds the elements after their removal, so a redo adds the same objects
// again.
void COperationNewElement::undo() {
    for (const auto& e : m_elements) m_container->removeElement(e);
}

bool COperationDeleteElement::execute() {
    m_container->beginUpdate();
    m_positions.clear();
    // All places are read before the first removal, because each removal moves the later elements
    // down. Elements at 2 and 3 would otherwise both be recorded at 2.
    for (const auto& e : m_elements) m_positions.push_back(m_container->indexOf(e));
    for (const auto& e : m_elements) {
        // A playing animation is stopped first, so that it does not run on in an element that is
        // no longer in the container.
        if (e->getType() == GT_ANIMATION)
            if (auto* player = vesk::dynamicCast<animation::IAnimationElement>(static_cast<vesk::IBase*>(e.get())))
                if (player->isAnimationPlaying()) player->stopAnimation();
        m_container->removeElement(e);
    }
    m_container->endUpdate();
    return true;
}

void COperationDeleteElement::undo() {
    m_container->beginUpdate();
    restorePositions(*m_container, m_elements, m_positions);
    m_container->endUpdate();
}

bool COperationFrontBack::execute() {
    m_positions.clear();
    for (const auto& e : m_elements) m_positions.push_back(m_container->indexOf(e));
    // The elements move one after another to the same end. With A and B listed in this order, the
    // front ends with A, B and the back begins with B, A.
    for (const auto& e : m_elements) m_container->moveElementTo(e, m_toFront ? m_container->getCount() - 1 : 0);
    return true;
}

void COperationFrontBack::undo() {
    // Elements that were not in the container are left where they are.
    std::vector<vesk::P<CGraphicElement>> present;
    std::vector<int> positions;
    for (size_t i = 0; i < m_elements.size() && i < m_positions.size(); ++i)
        if (m_positions[i] >= 0) {
            present.push_back(m_elements[i]);
            positions.push_back(m_positions[i]);
        }
    restorePositions(*m_container, present, positions);
}

// ---- conversion

bool COperationConvertToTextCircle::execute() {
    m_replacements.clear();
    for (const auto& e : m_elements) {
        CGraphicText* text = elementAs<CGraphicText>(e);
        auto circle = vesk::create<CGraphicTextCircle>();
        circle->setAttachment(text->getAttachment());
        const CPointD c = text->getCenter();
        circle->setCenter(c.x, c.y);
        const CPointD size = text->getSize();
        // Half of the longer side becomes both dimensions of the circle: a text of 200 x 80 gives
        // 100 and 100.
        const double m = std::max(size.x, size.y) * 0.5;
        circle->setSize(m, m);
        circle->createRichTextBuffer(text->getRichTextBuffer());
        // The key is the plain address of the original. It stays valid because m_elements keeps
        // the original alive after it has been replaced.
        m_replacements[e.get()] = circle;
        m_container->replaceElementEverywhere(e, circle);
    }
    return true;
}

void COperationConvertToTextCircle::undo() {
    for (const auto& e : m_elements) {
        const auto found = m_replacements.find(e.get());
        if (found != m_replacements.end()) m_container->replaceElementEverywhere(found->second, e);
    }
}

// ---- geometry

bool COperationMove::execute() {
    // With nothing to move the operation reports failure, and inside a stack this also takes back
    // the operations before it.
    if (m_elements.empty()) return false;
    for (const auto& e : m_elements) {
        const CPointD c = e->getCenter();
        e->setCenter(c.x + m_offset.x, c.y + m_offset.y);
    }
    return true;
}

void COperationMove::undo() {
    for (const auto& e : m_elements) {
        // The offset is subtracted from the present centre and no old position is stored, so undo
        // must find the elements where execute() left them.
        const CPointD c = e->getCenter();
        e->setCenter(c.x - m_offset.x, c.y - m_offset.y);
    }
}

// Serves both directions: a sign of 1 applies the change and -1 reverses it. With a delta of (10,
// -4), 100 x 50 becomes 110 x 46 and then 100 x 50 again. A mode other than 0 or 1 changes
// nothing.
void COperationResize::apply(double sign) {
    for (const auto& e : m_elements) {
        if (m_mode == 0) {
            const CPointD s = e->getSize();
            e->setSize(s.x + sign * m_delta.x, s.y + sign * m_delta.y);
        } else if (m_mode == 1) {
            const CPointD s = e->getBoundingSize();
            e->setBoundingSize(s.x + sign * m_delta.x, s.y + sign * m_delta.y);
        }
    }
}

bool COperationResize::execute() {
    if (m_elements.empty()) return false;
    apply(1);
    return true;
}

void COperationResize::undo() { apply(-1); }

bool COperationRotate::execute() {
    // The sum is passed on without being reduced to one turn: 350 and 20 give 370, from which undo
    // subtracts the same 20.
    for (const auto& e : m_elements) e->setRotation(e->getRotation() + m_angle);
    return true;
}

void COperationRotate::undo() {
    for (const auto& e : m_elements) e->setRotation(e->getRotation() - m_angle);
}

void COperationMirror::apply(bool undoing) {
    for (int index = 0; index < 2; ++index) {
        // A negative entry leaves its flag alone, 1 switches it on and 0 switches it off. Undo
        // sets the opposite value and not a saved one, so it restores the elements only if
        // execute() really changed the flag.
        const int value = m_mirror[size_t(index)];
        if (value < 0) continue;
        const bool on = (value == 1) != undoing;
        for (const auto& e : m_elements) e->setFlag(index, on);
    }
}

bool COperationMirror::execute() {
    apply(false);
    return true;
}

void COperationMirror::undo() { apply(true); }

// ---- groups

bool COperationGroupElements::execute() {
    int64_t now = 0;
    if (const auto& clock = vesk::getGlobal<vesk::ITimeManager>()) now = clock->getMilliseconds();
    else now = wxGetUTCTimeMillis().GetValue();
    // Two groupings within one millisecond would share the clock's number and merge their groups.
    std::set<int> used;
    auto collect = [&used](const CGraphicElement& e) {
        for (int g : e.getGroups()) used.insert(g);
    };
    for (int i = 0; i < m_container->getCount(); ++i) collect(*m_container->getElement(i));
    // The listed elements are asked as well, since they need not be in the container.
    for (const auto& e : m_elements) collect(*e);
    // A redo takes a number of its own, also within the millisecond of the first run.
    if (m_hasRun) used.insert(m_groupId);
    m_hasRun = true;
    // The low 32 bits of the time are the first candidate, and numbers in use are skipped: with
    // 1000 and 1001 taken, the group gets 1002. The unsigned type lets the count wrap without
    // overflow. As an int, the number can be negative.
    auto id = uint32_t(uint64_t(now) & 0xffffffffu);
    while (used.count(int(id))) ++id;
    m_groupId = int(id);
    m_savedGroups.clear();
    for (const auto& e : m_elements) {
        // The whole list of groups is saved before the new one is added, so undo also restores
        // memberships that were there before.
        m_savedGroups.push_back(e->getGroups());
        e->addGroup(m_groupId);
    }
    return true;
}

void COperationGroupElements::undo() {
    for (size_t i = 0; i < m_elements.size() && i < m_savedGroups.size(); ++i) m_elements[i]->setGroups(m_savedGroups[i]);
}

bool COperationUngroupElements::execute() {
    m_savedGroups.clear();
    for (const auto& e : m_elements) {
        // The groups are saved before the removal, because afterwards nothing tells which of
        // m_groupIds the element had belonged to.
        m_savedGroups.push_back(e->getGroups());
        for (int g : m_groupIds) e->removeGroup(g);
    }
    return true;
}

// ---- composite

void COperationStackElement::add(const vesk::P<COperation>& operation, bool shareElements) {
    if (!operation) return;
    // The elements are handed over at this moment, so the ones added to the stack later do not
    // reach this operation. An operation that is not a COperationElement is stored without them.
    if (shareElements)
        if (auto* target = dynamic_cast<COperationElement*>(operation.get()))
            for (const auto& e : m_elements) target->addElement(e);
    m_operations.push_back(operation);
}

bool COperationStackElement::execute() {
    for (size_t i = 0; i < m_operations.size(); ++i) {
        if (m_operations[i]->execute()) continue;
        // If the operation at 2 fails, 1 and then 0 are undone. The failing one is not, so an
        // operation that returns false must have left everything unchanged.
        for (size_t j = i; j-- > 0;) m_operations[j]->undo();
        return false;
    }
    return true;
}

void COperationStackElement::undo() {
    // The order is reversed because a later operation may build on the result of an earlier one.
    for (size_t i = m_operations.size(); i-- > 0;) m_operations[i]->undo();
}

// ---- content

bool COperationImageChangeBitmap::execute() {
    for (const auto& e : m_elements) {
        CGraphicImage* image = elementAs<CGraphicImage>(e);
        // Without a new bitmap the image is emptied. The names are set afterwards, so they hold
        // whatever the change of the picture does to them.
        if (m_newBitmap) image->setBitmap(*m_newBitmap);
        else image->clear();
        image->setName(m_newName);
        image->setFileName(m_newFileName);
    }
    return true;
}

void COperationImageChangeBitmap::undo() {
    for (const auto& e : m_elements) {
        CGraphicImage* image = elementAs<CGraphicImage>(e);
        // execute() does not read the old picture and names from the elements, so they must have
        // been supplied before. One set serves all listed elements.
        if (m_oldBitmap) image->setBitmap(*m_oldBitmap);
        else image->clear();
        image->setName(m_oldName);
        image->setFileName(m_oldFileName);
    }
}

bool COperationSetModified::execute() {
    m_savedModified.clear();
    for (const auto& e : m_elements) {
        m_savedModified.push_back(e->isModified());
        e->setModified(m_modified);
    }
    return true;
}

void COperationSetModified::undo() {
    for (size_t i = 0; i < m_elements.size() && i < m_savedModified.size(); ++i) m_elements[i]->setModified(m_savedModified[i]);
}

bool COperationAssignElement::execute() {
    m_backups.clear();
    for (const auto& e : m_elements) {
        vesk::P<CGraphicElement> backup = e->clone();
        if (backup) {
            backup->assignFrom(*e);
            backup->setStyleBit02(false);
        }
        // An element that could not be cloned still gets an empty entry, so that the later backups
        // keep the index of their element. Undo skips it.
        m_backups.push_back(backup);
        if (m_source) e->assignFrom(*m_source);
        e->setModified(true);
    }
    return true;
}

void COperationAssignElement::undo() {
    for (size_t i = 0; i < m_elements.size() && i < m_backups.size(); ++i) {
        if (!m_backups[i]) continue;
        // The present flags are kept across the assignment, so undo brings back the content
        // without changing them.
        const int flags = m_elements[i]->getFlags();
        m_elements[i]->assignFrom(*m_backups[i]);
        m_elements[i]->setFlags(flags);
    }
}

COperationSetRichTextBuffer::COperationSetRichTextBuffer(const vesk::P<CGraphicContainer>& container,
                                                         const wxString& name)
    : COperationElement(container, name) {
    // The skin manager creates the text buffers if there is one, otherwise the default factory
    // does. A later setFactory() replaces either, but ignores null.
    if (const auto& skins = vesk::getGlobal<CSkinManager>()) m_factory = vesk::P<ICreateRichTextBufferFactory>(skins);
    if (!m_factory) m_factory = getDefaultRichTextBufferFactory();
}

void COperationSetRichTextBuffer::setFactory(const vesk::P<ICreateRichTextBufferFactory>& factory) {
    if (factory) m_factory = factory;
}

void COperationSetRichTextBuffer::setBuffer(const wxRichTextBuffer* buffer) {
    // The operation keeps a copy made by the factory current at this moment, so a special factory
    // has to be set before the buffer. A null buffer leaves nothing to apply, and execute() then
    // returns false.
    m_newBuffer.reset(m_factory && buffer ? m_factory->createBuffer(buffer) : nullptr);
}

bool COperationSetRichTextBuffer::execute() {
    if (!m_newBuffer || m_elements.empty()) return false;
    CGraphicText* text = elementAs<CGraphicText>(m_elements.front());
    // The old text is copied only once, at the first run, so a redo does not replace it. Only the
    // first element of the list is changed.
    if (text->getRichTextBuffer() && !m_oldBuffer && m_factory)
        m_oldBuffer.reset(m_factory->createBuffer(text->getRichTextBuffer()));
    text->createRichTextBuffer(m_newBuffer.get());
    return true;
}

void COperationSetRichTextBuffer::undo() {
    if (m_elements.empty()) return;
    CGraphicText* text = elementAs<CGraphicText>(m_elements.front());
    // If no old text was saved, the element is emptied.
    if (m_oldBuffer) text->createRichTextBuffer(m_oldBuffer.get());
    else text->clear();
}

std::vector<COperationGrowTexts::SPlace> COperationGrowTexts::placesOf(const CGraphicContainer& container) {
    std::vector<SPlace> places;
    for (int i = 0; i < container.getCount(); ++i)
        if (vesk::P<CGraphicElement> e = container.getElement(i)) places.push_back({e, e->getCenter(), e->getSize()});
    return places;
}

void COperationGrowTexts::restore(const std::vector<SPlace>& places) {
    for (const SPlace& place : places) {
        // The centre is set last, so that it is right even if the change of size moves the
        // element.
        place.element->setSize(place.size.x, place.size.y);
        place.element->setCenter(place.centre.x, place.centre.y);
    }
}

bool COperationGrowTexts::execute() {
    if (!m_container) return true;
    // A redo uses the recorded results instead of measuring the texts again, so it gives exactly
    // the places of the first run.
    if (m_done) {
        restore(m_after);
        return true;
    }
    // The places are recorded first because growTextsToFit changes the elements directly.
    const std::vector<SPlace> before = placesOf(*m_container);
    growTextsToFit(*m_container, m_unitMode, m_scale, m_area, m_skip, m_keepsSize);
    // Only what moved or grew is put back, so that nothing else is touched by an undo.
    for (const SPlace& was : before) {
        const CPointD centre = was.element->getCenter(), size = was.element->getSize();
        // An exact comparison is enough here, since a value that nobody has set again comes back
        // unchanged.
        if (centre.x == was.centre.x && centre.y == was.centre.y && size.x == was.size.x && size.y == was.size.y)
            continue;
        m_before.push_back(was);
        m_after.push_back({was.element, centre, size});
    }
    m_done = true;
    return true;
}

void COperationGrowTexts::undo() { restore(m_before); }

bool COperationClearElement::execute() {
    m_backups.clear();
    for (const auto& e : m_elements) {
        vesk::P<CGraphicElement> backup = e->clone();
        if (backup) backup->assignFrom(*e);
        // The entry is stored even when it is empty, to keep the indexes in step. Undo then leaves
        // that element as it is.
        m_backups.push_back(backup);
        e->clear();
    }
    return true;
}

void COperationClearElement::undo() {
    for (size_t i = 0; i < m_elements.size() && i < m_backups.size(); ++i)
        if (m_backups[i]) m_elements[i]->assignFrom(*m_backups[i]);
}

bool COperationChangeAnimation::execute() {
    m_savedAnimations.clear();
    for (const auto& e : m_elements) {
        auto* image = elementAs<animation::CGraphicAnimationImage>(e);
        // Each element's own animation is saved, since the listed images can have different ones
        // before they all receive the same.
        m_savedAnimations.push_back(image->getAnimation());
        image->setAnimation(m_animation);
    }
    return true;
}

void COperationChangeAnimation::undo() {
    for (size_t i = 0; i < m_elements.size() && i < m_savedAnimations.size(); ++i)
        elementAs<animation::CGraphicAnimationImage>(m_elements[i])->setAnimation(m_savedAnimations[i]);
}

bool COperationSetCircleType::execute() {
    m_savedTypes.clear();
    for (const auto& e : m_elements) {
        auto* circle = elementAs<CGraphicTextCircle>(e);
        // The former types are saved one by one, because the circles may differ before they are
        // all given the new type.
        m_savedTypes.push_back(circle->getCircleType());
        circle->setCircleType(m_circleType);
    }
    return true;
}

void COperationSetCircleType::undo() {
    for (size_t i = 0; i < m_elements.size() && i < m_savedTypes.size(); ++i)
        elementAs<CGraphicTextCircle>(m_elements[i])->setCircleType(m_savedTypes[i]);
}

}  // namespace graphics::components
