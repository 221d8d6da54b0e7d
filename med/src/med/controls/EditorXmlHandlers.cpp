/*
 * Builds the skinned controls while wx loads a layout. CanHandle and DoCreateResource both go
 * through classFor, which looks the node up in the table of kinds, so what is claimed and what is
 * built follow the same rule. DoCreateResource then makes the object, finds its family with
 * wxDynamicCast and runs the two-step Create with the layout's values. A new class needs a row in
 * the table, and a branch in DoCreateResource too unless it derives from a class tested there.
 */
#include "med/controls/EditorXmlHandlers.h"

#include <wx/xml/xml.h>

#include <exception>

#include "med/controls/DivadAvidavSplitterWindow.h"
#include "med/controls/EditorButtons.h"
#include "med/controls/EditorControls.h"
#include "vesk/LogManager.h"

namespace med {

namespace {

// Our classes, each with the native class a layout may name with subclass=.
struct SKind {
    const wxClassInfo* ours;
    const char* native;
};

const SKind* kinds(size_t& count) {
    // Rows are tried from top to bottom and the first match wins. For a subclass= that derives
    // from the classes of two rows, the upper row is the one returned.
    static const SKind all[] = {
        {wxCLASSINFO(CLabeledBitmapButton), "wxButton"},
        {wxCLASSINFO(CBlinkingBitmapButton), "wxButton"},
        {wxCLASSINFO(CDivadAvidavBitmapButton), "wxButton"},
        {wxCLASSINFO(CLabeledBitmapToggleButton), "wxToggleButton"},
        {wxCLASSINFO(CDivadAvidavBitmapToggleButton), "wxToggleButton"},
        {wxCLASSINFO(CDivadAvidavButtonHighlighted), "wxButton"},
        {wxCLASSINFO(CDivadAvidavButtonOk), "wxButton"},
        {wxCLASSINFO(CDivadAvidavButtonSmall), "wxButton"},
        {wxCLASSINFO(CDivadAvidavButton), "wxButton"},
        {wxCLASSINFO(CDivadAvidavPanel), "wxPanel"},
        {wxCLASSINFO(CDivadAvidavSplitterWindow), "wxSplitterWindow"},
        {wxCLASSINFO(CClickableStaticBitmap), "wxStaticBitmap"},
    };
    count = std::size(all);
    return all;
}

}  // namespace

// Style names in a layout are translated through the names registered here. wx reports a name it
// does not know as an error and ignores it, so a style that a layout starts to use has to be
// added.
CEditorControlsXmlHandler::CEditorControlsXmlHandler() {
    AddWindowStyles();
    XRC_ADD_STYLE(wxBU_EXACTFIT);
    XRC_ADD_STYLE(wxBU_LEFT);
    XRC_ADD_STYLE(wxBU_RIGHT);
    XRC_ADD_STYLE(wxBU_TOP);
    XRC_ADD_STYLE(wxBU_BOTTOM);
    XRC_ADD_STYLE(wxTAB_TRAVERSAL);
    XRC_ADD_STYLE(wxSP_3D);
    XRC_ADD_STYLE(wxSP_3DSASH);
    XRC_ADD_STYLE(wxSP_NOBORDER);
    XRC_ADD_STYLE(wxSP_LIVE_UPDATE);
    XRC_ADD_STYLE(wxSP_NO_XP_THEME);
    XRC_ADD_STYLE(wxSP_PERMIT_UNSPLIT);
}

const wxClassInfo* CEditorControlsXmlHandler::classFor(wxXmlNode* node) const {
    const wxString cls = node->GetAttribute("class");
    const wxString subclass = node->GetAttribute("subclass");
    const wxClassInfo* wanted = subclass.empty() ? nullptr : wxClassInfo::FindClass(subclass);
    size_t count = 0;
    const SKind* all = kinds(count);
    for (size_t i = 0; i < count; ++i) {
        if (cls == all[i].ours->GetClassName()) return all[i].ours;
        // A native name counts only together with a registered subclass: wxStaticBitmap with a
        // subclass derived from CClickableStaticBitmap returns that row, while a plain
        // wxStaticBitmap ends in null and is left to the other handlers.
        if (cls == all[i].native && wanted && wanted->IsKindOf(all[i].ours)) return all[i].ours;
    }
    return nullptr;
}

bool CEditorControlsXmlHandler::CanHandle(wxXmlNode* node) { return classFor(node) != nullptr; }

wxObject* CEditorControlsXmlHandler::DoCreateResource() {
    // No exception may leave a resource handler: wx would not unwind through its loader.
    try {
        const wxClassInfo* kind = classFor(m_node);
        if (!kind) return nullptr;
        // An instance that is already there is filled in rather than replaced, provided it is of
        // the kind the node asks for.
        wxObject* made = m_instance && m_instance->IsKindOf(kind) ? m_instance : nullptr;
        if (!made) {
            const wxString subclass = m_node->GetAttribute("subclass");
            const wxClassInfo* wanted = subclass.empty() ? nullptr : wxClassInfo::FindClass(subclass);
            // classFor returns the table's class, not the one the layout named, so the subclass is
            // looked up again: a class derived from the row's class must be made as itself and not
            // as its base.
            made = (wanted && wanted->IsKindOf(kind) ? wanted : kind)->CreateObject();
        }
        if (!made) return nullptr;

        if (auto* push = wxDynamicCast(made, common::components::wx::CBitmapButton)) {
            push->Create(m_parentAsWindow, GetID(), GetText("label"), GetPosition(), GetSize(), GetStyle(),
                         wxDefaultValidator, GetName());
            SetupWindow(push);
            return push;
        }
        if (auto* toggle = wxDynamicCast(made, common::components::wx::CBitmapToggleButton)) {
            toggle->Create(m_parentAsWindow, GetID(), GetText("label"), GetPosition(), GetSize(), GetStyle(),
                           wxDefaultValidator, GetName());
            toggle->SetValue(GetBool("checked"));
            SetupWindow(toggle);
            return toggle;
        }
        if (auto* button = wxDynamicCast(made, CDivadAvidavButton)) {
            button->Create(m_parentAsWindow, GetID(), wxEmptyString, GetPosition(), GetSize(), GetStyle(),
                           wxDefaultValidator, GetName());
            // SetLabel is called just for a layout that has a label; without one the button keeps
            // what Create left.
            if (HasParam("label")) button->SetLabel(GetText("label"));
            SetupWindow(button);
            return button;
        }
        if (auto* panel = wxDynamicCast(made, CDivadAvidavPanel)) {
            panel->Create(m_parentAsWindow, GetID(), GetPosition(), GetSize(), GetStyle(wxT("style"), wxTAB_TRAVERSAL),
                          GetName());
            SetupWindow(panel);
            CreateChildren(panel);
            return panel;
        }
        if (auto* splitter = wxDynamicCast(made, CDivadAvidavSplitterWindow)) {
            splitter->Create(m_parentAsWindow, GetID(), GetPosition(), GetSize(), GetStyle(wxT("style"), wxSP_3D),
                             GetName());
            SetupWindow(splitter);
            // The limit is set before the split so that it is in force when the sash is placed. -1
            // stands for a layout without minsize.
            const long minimum = GetLong("minsize", -1);
            if (minimum != -1) splitter->SetMinimumPaneSize(minimum);
            const long sash = GetLong("sashpos", 0);
            wxWindow* first = nullptr;
            wxWindow* second = nullptr;
            // The children get the splitter as their parent. Other nodes, and objects that yield
            // no window, are passed over. The loop ends at the second window, so a third object is
            // never created.
            for (wxXmlNode* n = m_node->GetChildren(); n; n = n->GetNext()) {
                if (n->GetType() != wxXML_ELEMENT_NODE || n->GetName() != "object") continue;
                wxWindow* child = wxDynamicCast(CreateResFromNode(n, splitter, nullptr), wxWindow);
                if (!child) continue;
                (first ? second : first) = child;
                if (second) break;
            }
            // An orientation other than vertical, a missing one included, puts the panes one above
            // the other. A sash of 0 lets wx split in the middle, and a negative one is measured
            // from the right or bottom edge.
            if (first && second) {
                if (GetParamValue("orientation") == "vertical")
                    splitter->SplitVertically(first, second, sash);
                else
                    splitter->SplitHorizontally(first, second, sash);
            } else if (first) {
                splitter->Initialize(first);
            }
            return splitter;
        }
        if (auto* picture = wxDynamicCast(made, CClickableStaticBitmap)) {
            picture->Create(m_parentAsWindow, GetID(), GetBitmap("bitmap", wxART_OTHER, GetSize()), GetPosition(),
                            GetSize(), GetStyle(), GetName());
            SetupWindow(picture);
            return picture;
        }
        delete made;
        return nullptr;
    } catch (const std::exception& e) {
        vesk::getGlobal<vesk::ILogManager>()->error(
            "xrc", vesk::String::fromStdString(std::string("creating ") + m_class.utf8_string() + " failed: " + e.what()));
        return nullptr;
    }
}

void addEditorControlsXmlHandler() {
    static bool added = false;
    if (added) return;
    added = true;
    // The resource system owns the handler from here on and deletes it itself.
    wxXmlResource::Get()->InsertHandler(new CEditorControlsXmlHandler());
}

}  // namespace med
