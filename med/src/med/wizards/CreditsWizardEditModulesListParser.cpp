/*
 * Turns the template modules of an XML file into small graphic documents, keeping those of one
 * credits type. The constructor walks the module elements and hands each to readModule, which
 * builds the text lines and picture frames through textLine and placeElement. A name and its
 * document are appended together, so one index addresses both. A parse error raised while a module
 * is read drops that module alone, and reading goes on with the next.
 */
#include "med/wizards/CreditsWizardEditModulesListParser.h"

#include <wx/font.h>
#include <wx/log.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/xml/xml.h>

#include "graphics/ImageElement.h"
#include "graphics/Resources.h"
#include "graphics/TextElement.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/project/ProjectXml.h"
#include "vesk/Exception.h"

namespace med {

using namespace projectxml;

namespace {

// The fallback covers an absent attribute only: one that is present but empty comes back empty,
// which textLine and readModule test for.
wxString attribute(const wxXmlNode* node, const char* name, const wxString& missing = wxString()) {
    wxString value;
    return node->GetAttribute(name, &value) ? value : missing;
}

// A bounds value that is no number raises the parse error, which skips the module.
double boundsValue(const wxXmlNode* bounds, const char* name, double missing) {
    wxString text;
    return bounds->GetAttribute(name, &text) ? parseDecimal(text) : missing;
}

// Bounds are fractions of the page. At an aspect of 2 the page is 100 by 50 units, so x 0.1, y
// 0.5, width 0.8 and height 0.2 give a box at 10, 25 that is 80 wide and 10 high.
void placeElement(graphics::CGraphicElement& element, const wxXmlNode* source, double aspect) {
    const wxXmlNode* bounds = firstChildElement(source, "bounds");
    // An element without bounds gets one unit at the top left, while bounds that lack a width or
    // height take the full page in that direction.
    if (!bounds) {
        element.setSize(1, 1);
        element.setPosition(0, 0);
        return;
    }
    const double x = boundsValue(bounds, "x", 0), y = boundsValue(bounds, "y", 0);
    const double width = boundsValue(bounds, "width", 1), height = boundsValue(bounds, "height", 1);
    element.setSize(width * 100, height * 100 / aspect);
    element.setPosition(x * 100, y * 100 / aspect);
}

vesk::P<graphics::CGraphicText> textLine(const wxXmlNode* line) {
    // Both the text id and the English text are needed; if either is absent or empty, the line
    // shows the placeholder text.
    const wxString textId = attribute(line, "textid"), english = attribute(line, "text");
    const wxString text = textId.empty() || english.empty()
                              ? localizeWx(fromWx("med.CCreditsWizardEditModulesListParser.editme"), fromWx("Edit me"))
                              : localizeWx(fromWx(textId), fromWx(english));
    const wxString align = attribute(line, "align", "left");
    wxColour colour = colourFromText(attribute(line, "color", "#000000"));
    if (!colour.IsOk()) colour = *wxBLACK;
    const int size = parseInteger(attribute(line, "size", "20"));

    wxRichTextBuffer buffer;
    wxRichTextAttr style;
    style.SetTextColour(colour);
    style.SetAlignment(align == "center" ? wxTEXT_ALIGNMENT_CENTRE
                       : align == "right" ? wxTEXT_ALIGNMENT_RIGHT
                                          : wxTEXT_ALIGNMENT_LEFT);
    // A size of 0 or less makes no font; the line keeps the toolkit's default size then.
    if (size > 0) {
        wxFont font(size, wxFONTFAMILY_DEFAULT,
                    attribute(line, "style", "normal") == "italic" ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL,
                    attribute(line, "weight", "normal") == "bold" ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL, false);
        style.SetFont(font);
    } else {
        // With no font to carry them, slant and weight go into the style on their own.
        style.SetFontStyle(attribute(line, "style", "normal") == "italic" ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
        style.SetFontWeight(attribute(line, "weight", "normal") == "bold" ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    }
    buffer.SetDefaultStyle(style);
    buffer.SetBasicStyle(style);
    buffer.AddParagraph(text);
    buffer.SetStyle(wxRichTextRange(0, buffer.GetOwnRange().GetEnd()), style);

    auto element = vesk::create<graphics::CGraphicText>();
    element->setRichTextBufferFactory(graphics::getDefaultRichTextBufferFactory());
    element->createRichTextBuffer(&buffer);
    return element;
}

}  // namespace

CCreditsWizardEditModulesListParser::CCreditsWizardEditModulesListParser(const wxFileName& file, int32_t creditsType)
    : m_creditsType(creditsType) {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    const double aspect = app ? app->getAspectRatioValue() : 16.0 / 9.0;
    wxXmlDocument document;
    {
        // Silences wx's own log messages for this block alone; a missing or broken file just
        // leaves the list empty.
        wxLogNull quiet;
        if (!file.FileExists() || !document.Load(file.GetFullPath(), "UTF-8") || !document.GetRoot()) return;
    }
    const wxXmlNode* modules = firstChildElement(document.GetRoot(), "creditsmodules");
    if (!modules) return;
    for (const wxXmlNode* module = modules->GetChildren(); module; module = module->GetNext()) {
        if (module->GetType() != wxXML_ELEMENT_NODE || module->GetName() != "module") continue;
        auto page = readModule(module, aspect);
        if (!page) continue;
        // Name and document are appended only after the whole module was read, so a skipped module
        // leaves no gap and the indexes stay paired.
        m_names.Add(localizeWx(fromWx(attribute(module, "textid")), fromWx(attribute(module, "text"))));
        m_documents.push_back(page);
    }
}

vesk::P<graphics::CGraphicDocument> CCreditsWizardEditModulesListParser::readModule(const wxXmlNode* module,
                                                                                     double aspect) const {
    // Type 1 selects the fading modules and every other value the scrolling ones; a module without
    // the attribute matches neither.
    if (attribute(module, "type") != (m_creditsType == 1 ? "ct_fading" : "ct_scrolling")) return nullptr;
    if (attribute(module, "textid").empty() || attribute(module, "text").empty()) return nullptr;
    auto page = vesk::create<graphics::CGraphicDocument>();
    try {
        for (const wxXmlNode* child = module->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() != wxXML_ELEMENT_NODE) continue;
            vesk::P<graphics::CGraphicElement> element;
            // An image child becomes an empty picture frame: only its bounds are read.
            if (child->GetName() == "text") element = textLine(child);
            else if (child->GetName() == "image") element = vesk::create<graphics::CGraphicImage>();
            else continue;
            placeElement(*element, child, aspect);
            page->addElement(element);
        }
    } catch (const vesk::CParseError&) {
        // One broken template must not keep the others, or the wizard, from opening.
        if (const auto& app = vesk::getGlobal<CDivadAvidavApp>())
            app->logError("credits module \"" + attribute(module, "textid") + "\" skipped: a bounds value is no number");
        return nullptr;
    }
    return page;
}

}  // namespace med
