/*
 * Lets XRC layouts create the bitmap-drawn button, toggle button and gauge. Once
 * addBitmapControlXmlHandler() has registered the handler, wx offers it each node through
 * CanHandle(), and DoCreateResource() builds the control for an accepted one. Both rely on
 * classFor(), so what is accepted and what is built cannot drift apart.
 */
#include "common/components/wx/XmlHandlers.h"

#include <wx/gauge.h>
#include <wx/xml/xml.h>

#include <exception>

#include "common/components/wx/BitmapButton.h"
#include "common/components/wx/QualityBitmapGauge.h"
#include "vesk/LogManager.h"

namespace common::components::wx {

CBitmapControlXmlHandler::CBitmapControlXmlHandler() {
    // GetStyle() understands only style names registered with the handler, so each flag a layout
    // may use has to be added here.
    AddWindowStyles();
    XRC_ADD_STYLE(wxBU_EXACTFIT);
    XRC_ADD_STYLE(wxBU_LEFT);
    XRC_ADD_STYLE(wxBU_RIGHT);
    XRC_ADD_STYLE(wxBU_TOP);
    XRC_ADD_STYLE(wxBU_BOTTOM);
    XRC_ADD_STYLE(wxGA_HORIZONTAL);
    XRC_ADD_STYLE(wxGA_VERTICAL);
    XRC_ADD_STYLE(wxGA_SMOOTH);
}

const wxClassInfo* CBitmapControlXmlHandler::classFor(wxXmlNode* node) const {
    static const struct {
        const char* native;
        const wxClassInfo* ours;
    } kinds[] = {{"wxButton", wxCLASSINFO(CBitmapButton)},
                 {"wxToggleButton", wxCLASSINFO(CBitmapToggleButton)},
                 {"wxGauge", wxCLASSINFO(CQualityBitmapGauge)}};
    const wxString cls = node->GetAttribute("class");
    const wxString subclass = node->GetAttribute("subclass");
    for (const auto& k : kinds) {
        if (cls == k.ours->GetClassName()) return k.ours;
        // A native class without a subclass falls through and stays with wx's own handler. With
        // one, the name must be known to wx's run-time class information and be of our kind; the
        // base kind is returned even for a derived class, as it only selects the branch in
        // DoCreateResource().
        if (cls == k.native && !subclass.empty()) {
            const wxClassInfo* info = wxClassInfo::FindClass(subclass);
            if (info && info->IsKindOf(k.ours)) return k.ours;
        }
    }
    return nullptr;
}

bool CBitmapControlXmlHandler::CanHandle(wxXmlNode* node) { return classFor(node) != nullptr; }

wxObject* CBitmapControlXmlHandler::DoCreateResource() {
    // No exception may leave a resource handler: wx would not unwind through its loader.
    try {
        const wxClassInfo* kind = classFor(m_node);
        if (kind == wxCLASSINFO(CQualityBitmapGauge)) {
            // For a node with subclass=, wx has already made the object and passes it in
            // m_instance. It is default-constructed at that point, so Create() is needed in either
            // case.
            auto* gauge = wxDynamicCast(m_instance, CQualityBitmapGauge);
            if (!gauge) gauge = new CQualityBitmapGauge();
            gauge->Create(m_parentAsWindow, GetID(), GetLong("range", 100), GetPosition(), GetSize(), GetStyle(),
                          wxDefaultValidator, GetName());
            // Set after Create(), which establishes the range the value belongs to.
            if (HasParam("value")) gauge->SetValue(GetLong("value"));
            SetupWindow(gauge);
            return gauge;
        }
        if (kind == wxCLASSINFO(CBitmapToggleButton)) {
            auto* button = wxDynamicCast(m_instance, CBitmapToggleButton);
            if (!button) button = new CBitmapToggleButton();
            button->Create(m_parentAsWindow, GetID(), GetText("label"), GetPosition(), GetSize(), GetStyle(),
                           wxDefaultValidator, GetName());
            button->SetValue(GetBool("checked"));
            SetupWindow(button);
            return button;
        }
        auto* button = wxDynamicCast(m_instance, CBitmapButton);
        if (!button) button = new CBitmapButton();
        button->Create(m_parentAsWindow, GetID(), GetText("label"), GetPosition(), GetSize(), GetStyle(),
                       wxDefaultValidator, GetName());
        SetupWindow(button);
        return button;
    } catch (const std::exception& e) {
        vesk::getGlobal<vesk::ILogManager>()->error(
            "xrc", vesk::String::fromStdString(std::string("creating ") + m_class.utf8_string() + " failed: " + e.what()));
        return nullptr;
    }
}

void addBitmapControlXmlHandler() {
    static bool added = false;
    if (added) return;
    added = true;
    // Handlers are asked in order, so it must stand before wx's own button and gauge handlers. The
    // resource system takes ownership of it.
    wxXmlResource::Get()->InsertHandler(new CBitmapControlXmlHandler());
}

}  // namespace common::components::wx
