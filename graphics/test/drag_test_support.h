// A fake editor, keys the test holds down and small pages for the drag tests.
#pragma once

#include <wx/defs.h>

#include <set>
#include <vector>

#include "graphics/Shape.h"
#include "graphics/components/Drag.h"
#include "graphics/components/GuideLine.h"

namespace graphics::test {

// Supplies the keys and the editor that drag controllers talk to, as plain containers and counters
// that tests can read and change directly. Style bit 02 links the parts: setSelection sets it on
// the selected elements, and infosFor collects the elements that carry it as the dragged ones. A
// test therefore has to select its elements before it builds the drag infos.
class CHeldKeys : public vesk::CObject, public virtual components::IKeyState {
public:
    bool isKeyDown(int key) override { return held.count(key) != 0; }
    std::set<int> held;
};

class CFakeEditor : public components::IEditor {
public:
    int getGuideLineCount() override { return int(lines.size()); }
    void addGuideLine(const vesk::P<components::CGuideLine>& line) override {
        lines.push_back(line);
        ++repaints;
    }
    // Removes the first entry with this address and returns at once, since erase makes the
    // iterator invalid. An unknown line changes nothing and counts no repaint.
    void removeGuideLine(components::CGuideLine* line) override {
        for (auto it = lines.begin(); it != lines.end(); ++it)
            if (it->get() == line) {
                lines.erase(it);
                ++repaints;
                return;
            }
    }
    void setSelection(const std::vector<vesk::P<CGraphicElement>>& list, bool) override {
        // The old selection is cleared before the new one is marked, so an element in both lists
        // ends up marked.
        for (const auto& e : selection) e->setStyleBit02(false);
        selection = list;
        for (const auto& e : selection) e->setStyleBit02(true);
        ++selectionChanges;
    }
    std::vector<vesk::P<CGraphicElement>> getSelection() override { return selection; }

    std::vector<vesk::P<components::CGuideLine>> lines;
    std::vector<vesk::P<CGraphicElement>> selection;
    int repaints = 0;
    int selectionChanges = 0;
};

inline vesk::P<CGraphicShape> box(double x, double y, double w, double h) {
    return vesk::create<CGraphicShape>(CRectD(x, y, w, h), *wxBLACK_PEN, *wxWHITE_BRUSH);
}

// Drag infos as the editor builds them: the document, its selected elements dragged, the lines.
inline vesk::P<components::CDragInfos> infosFor(const vesk::P<CGraphicContainer>& doc,
                                                const std::vector<vesk::P<components::CGuideLine>>& lines = {}) {
    auto infos = components::createDragInfos();
    infos->setDocument(doc);
    for (int i = 0; i < doc->getCount(); ++i)
        if (doc->getElement(i)->isStyleBit02Set()) infos->addDraggedElement(doc->getElement(i));
    for (const auto& l : lines) infos->addGuideLine(l);
    return infos;
}

// Both coordinates get the same value, so the line lies at that position whichever of them its
// orientation uses.
inline vesk::P<components::CGuideLine> line(int orientation, double at) {
    auto l = components::createGuideLine(orientation);
    l->setPoint(CPointD(at, at));
    return l;
}

}  // namespace graphics::test
