/*
 * Runs an ordered list of placeholder pairs over the texts of tables, buttons and text elements.
 * Rich text is rewritten run by run inside its existing buffer, so each run keeps its formatting,
 * and the owner is then marked for a new layout. Elements of other kinds are left alone.
 */
#include "graphics/TextReplacer.h"

#include "graphics/SimpleElements.h"
#include "graphics/Table.h"
#include "graphics/TextElement.h"

namespace graphics {

// Both arrays grow together, since a pair is found by its common index.
void CGraphicElementTextReplacer::add(const wxString& placeholder, const wxString& replacement) {
    m_placeholders.Add(placeholder);
    m_replacements.Add(replacement);
}

wxString CGraphicElementTextReplacer::replaceText(const wxString& text) const {
    wxString result = text;
    // Later pairs see the output of earlier ones: with {a} to {b} and then {b} to x, the text {a}
    // ends as x.
    for (size_t i = 0; i < m_placeholders.size(); ++i) {
        if (m_placeholders[i] == "*") result = m_replacements[i];
        else if (!m_placeholders[i].empty()) result.Replace(m_placeholders[i], m_replacements[i]);
    }
    return result;
}

namespace {

// Rewrites every text run of the buffer; true when some paragraph had text.
bool replaceInBuffer(const CGraphicElementTextReplacer& replacer, wxRichTextBuffer& buffer) {
    bool rewritten = false;
    for (wxRichTextObjectList::compatibility_iterator p = buffer.GetChildren().GetFirst(); p; p = p->GetNext()) {
        auto* paragraph = wxDynamicCast(p->GetData(), wxRichTextParagraph);
        if (!paragraph) continue;
        bool changed = false;
        for (wxRichTextObjectList::compatibility_iterator r = paragraph->GetChildren().GetFirst(); r; r = r->GetNext()) {
            auto* run = wxDynamicCast(r->GetData(), wxRichTextPlainText);
            if (!run || run->GetText().empty()) continue;
            // Each run is handled alone, so a placeholder is found only when it lies within one
            // run, not when part of it is formatted differently.
            run->SetText(replacer.replaceText(run->GetText()));
            changed = true;
        }
        if (changed) {
            // The old lines point to character ranges of the previous text.
            paragraph->ClearLines();
            rewritten = true;
        }
    }
    if (!rewritten) return false;
    // The new texts may differ in length, so the positions of everything after them have to be
    // counted again before the next layout.
    buffer.UpdateRanges();
    buffer.Invalidate(wxRICHTEXT_ALL);
    return true;
}

}  // namespace

bool CGraphicElementTextReplacer::replaceIn(CGraphicElement& element) const {
    if (auto* table = dynamic_cast<CGraphicTable*>(&element)) {
        bool any = false;
        for (int r = 0; r < table->getRowCount(); ++r)
            for (int c = 0; c < table->getColumnCount(); ++c) {
                const auto cell = table->getCell(c, r);
                if (cell && cell->getRichText() && replaceInBuffer(*this, *cell->getRichText())) {
                    cell->getRichText()->Modify(true);
                    any = true;
                }
            }
        // One mark after the loop is enough for all cells.
        if (any) table->setLayoutDirty(true);
        return any;
    }
    if (auto* button = dynamic_cast<CGraphicStateButton*>(&element)) {
        if (button->getLabel().empty()) return false;
        button->setLabel(replaceText(button->getLabel()));
        return true;
    }
    // Text and circular text.
    auto* text = dynamic_cast<CGraphicText*>(&element);
    if (!text || !text->getRichTextBuffer()) return false;
    wxRichTextBuffer& buffer = *text->getRichTextBuffer();
    if (!replaceInBuffer(*this, buffer)) return false;
    text->markDirty();
    // The name follows the new text, with line breaks turned into spaces.
    wxString name = buffer.GetText();
    name.Replace("\n", " ");
    text->setName(name);
    return true;
}

void CGraphicElementTextReplacer::replaceInDocument(CGraphicContainer& container) const {
    for (int i = 0; i < container.getCount(); ++i) replaceIn(*container.getElement(i));
}

}  // namespace graphics
