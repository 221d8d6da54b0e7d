/*
 * Reads sound descriptors from XML files and shows those of one category in a virtual list. The
 * manager searches its folder and makes one effect per descriptor; the list's fill() picks the
 * matching ones into m_shown, from which the row texts are answered. A sound's length is not part
 * of loading: getDuration() asks for it on first need, from a source set for the whole program or
 * else from the disc engine, and keeps a usable answer.
 */
#include "med/effects/MusicEffects.h"

#include <mutex>

#include <wx/dir.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/services/MovieDiscHandler.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

// Guards g_durationSource, which setDurationSource() writes and getDuration() reads.
std::mutex g_sourceLock;
CMusicEffect::DurationSource g_durationSource;

// The position in this table is the category number, so the order must stay. Entry 0 doubles as
// the answer for unknown text and as "no filter" in fill().
const char* const kCategories[] = {"memct_all",      "memct_romance", "memct_travel", "memct_film",    "memct_music",
                                   "memct_holidays", "memct_sports",  "memct_home",   "memct_outdoor"};

double engineDuration(const wxFileName& file) {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (!app || !app->getMovieDiscHandler()) return -1;
    const wxString uri = wxutil::pathToURI(file.GetFullPath());
    // The UTF-8 buffer is a temporary that lives until this statement ends, long enough for the
    // call.
    auto info = app->getMovieDiscHandler()->readMediaInfoEx(uri.utf8_str().data(), 0, 0, 0, 2, nullptr);
    return info ? info->getDuration() : -1;
}

}  // namespace

void CMusicEffect::setDurationSource(DurationSource source) {
    std::lock_guard lock(g_sourceLock);
    g_durationSource = std::move(source);
}

int CMusicEffect::categoryOf(const wxString& text) {
    for (int i = 0; i < int(std::size(kCategories)); ++i)
        if (text == kCategories[i]) return i;
    return 0;
}

CMusicEffect::CMusicEffect(const wxFileName& folder) : m_folder(folder) {}

bool CMusicEffect::load(const wxFileName& descriptor) {
    // Stored before anything can fail, so reload() can try the same file again later.
    m_descriptor = descriptor;
    wxXmlDocument document;
    {
        wxLogNull quiet;
        if (!descriptor.FileExists() || !document.Load(descriptor.GetFullPath()) || !document.GetRoot()) return false;
    }
    wxFileName folder = m_folder;
    if (!folder.IsOk())
        if (const auto& app = vesk::getGlobal<CDivadAvidavApp>()) folder = app->getMusicEffectsDir();
    // Elements may come in any order, and a repeated one replaces the earlier. Fields whose
    // element is absent keep their value, and the result is still true.
    for (wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        if (child->GetName() == "name") {
            m_textId = child->GetAttribute("textid");
            m_text = child->GetAttribute("text");
        } else if (child->GetName() == "file") {
            // Joined with "/": the folder's path and the name as the descriptor gives it.
            m_soundFile = wxFileName(folder.GetPath() + "/" + child->GetAttribute("src"));
            // A length found for the previous sound file no longer applies.
            m_duration = -1;
        } else if (child->GetName() == "category") {
            m_category = categoryOf(child->GetAttribute("type", "memct_all"));
        }
    }
    return true;
}

// Starts from a new object, so nothing from the earlier reading survives. The load result is not
// passed on: if the descriptor has gone, the effect returned has empty texts and category 0.
vesk::P<CMusicEffect> CMusicEffect::reload() const {
    auto effect = vesk::create<CMusicEffect>(m_folder);
    effect->load(m_descriptor);
    return effect;
}

wxString CMusicEffect::getDisplayText() const { return m_textId.empty() ? m_text : localizeWx(fromWx(m_textId), fromWx(m_text)); }

double CMusicEffect::getDuration() {
    // Without a sound file there is nothing to examine, and the length stays at -1.
    if (!m_soundFile.HasName()) return m_duration;
    if (m_duration < 0) {
        DurationSource source;
        {
            std::lock_guard lock(g_sourceLock);
            // Copied under the lock but called outside it, so a slow examination does not block
            // other threads and a source may itself call setDurationSource() without a deadlock.
            source = g_durationSource;
        }
        const double found = source ? source(m_soundFile) : engineDuration(m_soundFile);
        if (found >= 0) m_duration = found;
    }
    return m_duration;
}

void CMusicEffectManager::load() {
    // An unset folder leaves the present list alone, whereas a set folder that does not exist
    // empties it.
    if (!m_folder.IsOk()) return;
    m_effects.clear();
    if (!m_folder.DirExists()) return;
    wxArrayString files;
    // Searches subfolders and includes hidden files.
    wxDir::GetAllFiles(m_folder.GetPath(), &files, "*.xml", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    for (const auto& file : files) {
        auto effect = vesk::create<CMusicEffect>(m_folder);
        effect->load(wxFileName(file));
        m_effects.push_back(effect);
    }
}

CMusicEffectList::CMusicEffectList(wxWindow* parent, wxWindowID id, vesk::P<CMusicEffectManager> manager)
    : wxListView(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_LIST | wxLC_VIRTUAL | wxLC_ALIGN_TOP | wxVSCROLL),
      m_manager(std::move(manager)),
      m_images(scaleForDpi(16), scaleForDpi(16)) {
    SetMinSize(wxSize(225, -1));
    const auto& skin = vesk::getGlobal<CSkinManager>();
    try {
        if (skin) {
            wxImage icon = skin->getBitmap("16x16_sfx.png")->getBitmap().ConvertToImage();
            // Pictures in an image list must have the list's size, which was scaled for the screen
            // above.
            icon.Rescale(scaleForDpi(16), scaleForDpi(16));
            m_images.Add(wxBitmap(icon));
        }
    } catch (...) {
        // Rows show without their icon when the skin lacks it.
    }
    // SetImageList() leaves ownership with the m_images member; AssignImageList() would make the
    // control delete it.
    SetImageList(&m_images, wxIMAGE_LIST_SMALL);
    try {
        if (skin) SetFont(skin->getFont(8));
    } catch (...) {
    }
}

// fill(2) shows the "memct_travel" sounds, fill(0) all of them. m_shown must be complete before
// SetItemCount(), because a virtual list then asks for its rows by index. The column is added on
// the first call only.
void CMusicEffectList::fill(int category) {
    m_shown.clear();
    if (m_manager)
        for (const auto& effect : m_manager->getEffects())
            if (category == 0 || effect->getCategory() == category) m_shown.push_back(effect);
    if (GetColumnCount() == 0) AppendColumn(localizeWx("med.CMusicEffectList.objects", "Objects"));
    SetItemCount(long(m_shown.size()));
    Refresh();
}

wxString CMusicEffectList::OnGetItemText(long item, long) const {
    return item >= 0 && size_t(item) < m_shown.size() ? m_shown[size_t(item)]->getDisplayText() : wxString();
}

}  // namespace med
