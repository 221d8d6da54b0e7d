#include "wxutil/Utils.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <wx/dir.h>
#include <wx/display.h>
#include <wx/iconbndl.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

#include "vesk/Exception.h"
#include "vesk/String.h"
#include "vesk/System.h"
#include "vesk/win32/SystemInformation.h"

namespace wxutil {

namespace {

vesk::String fromWx(const wxString& text) { return vesk::String::fromStdString(text.utf8_string()); }

wxString toWx(const vesk::String& text) {
    return text.isNull() ? wxString() : wxString::FromUTF8(text.toStdString().c_str());
}

bool isElement(const wxXmlNode* node) { return node && node->GetType() == wxXML_ELEMENT_NODE; }

}  // namespace

// ---- XML

wxString getXmlProperty(const wxXmlNode* node, const wxString& name, const wxString& defaultValue) {
    return node->GetAttribute(name, defaultValue);
}

bool getXmlBoolProperty(const wxXmlNode* node, const wxString& name, bool defaultValue) {
    return node->GetAttribute(name, defaultValue ? "true" : "false").IsSameAs("true", false);
}

int getXmlIntProperty(const wxXmlNode* node, const wxString& name, int defaultValue) {
    std::string text = node->GetAttribute(name, wxString::Format("%d", defaultValue)).ToStdString();
    // atoi's reading (blanks, a sign, leading digits) without its undefined overflow.
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

double getXmlDoubleProperty(const wxXmlNode* node, const wxString& name, double defaultValue) {
    wxString fallback;
    fallback << defaultValue;
    return vesk::String::toDouble(fromWx(node->GetAttribute(name, fallback)));
}

void setXmlProperty(wxXmlNode* node, const wxString& name, const wxString& value) {
    node->DeleteAttribute(name);
    if (!value.empty()) node->AddAttribute(name, value);
}

void setXmlBoolProperty(wxXmlNode* node, const wxString& name, bool value) {
    node->DeleteAttribute(name);
    node->AddAttribute(name, value ? "true" : "false");
}

void setXmlIntProperty(wxXmlNode* node, const wxString& name, int value) {
    node->DeleteAttribute(name);
    node->AddAttribute(name, wxString::Format("%d", value));
}

wxXmlNode* findXmlChild(const wxXmlNode* node, const wxString& name) {
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (isElement(child) && child->GetName() == name) return child;
    }
    return nullptr;
}

void findXmlChildren(const wxXmlNode* node, const wxString& name, std::vector<wxXmlNode*>& children) {
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (isElement(child) && (name.empty() || child->GetName() == name)) children.push_back(child);
    }
}

wxXmlNode* appendXmlChild(wxXmlNode* parent, wxXmlNode* child) {
    parent->AddChild(child);
    return child;
}

// ---- numbers and texts

int scaleByDPI(int pixels) {
    int64_t dpi = vesk::getGlobal<vesk::ISystemInformation>()->getDpi();
    return int(int64_t(pixels) * dpi / 96);
}

wxString makeWildcard(const wxArrayString& extensions) {
    wxString wildcard;
    for (size_t i = 0; i < extensions.size(); ++i) {
        if (i) wildcard += ";";
        wildcard += "*" + extensions[i];
    }
    return wildcard;
}

wxString decimalSeparator() {
    const char* point = std::localeconv()->decimal_point;
    wxString separator = point ? wxString(point, *wxConvCurrent) : wxString();
    return separator.empty() ? wxString(".") : separator;
}

wxString doubleToString(double value) {
    wxString text;
    try {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "%f", value);
        text = wxString(buffer, *wxConvCurrent);
        text.Replace(decimalSeparator(), ".");
        text.Replace(",", ".");
    } catch (...) {
    }
    return text;
}

wxString intToString(int value) { return wxString::Format("%d", value); }

double stringToDouble(const wxString& text, double defaultValue) {
    if (text.empty()) return defaultValue;
    try {
        return vesk::String::toDouble(fromWx(text));
    } catch (...) {
        return defaultValue;
    }
}

long stringToLong(const wxString& text, long defaultValue) {
    long value = 0;
    return text.ToLong(&value, 10) ? value : defaultValue;
}

wxString formatDuration(int seconds) {
    const int sec = seconds % 60;
    const int totalMinutes = (seconds - sec) / 60;
    int minutes = 0, hours = 0;
    if (totalMinutes > 0) {
        minutes = totalMinutes % 60;
        hours = ((totalMinutes - minutes) / 60) % 60;
    }
    wxString text = wxString::Format("%02d%s%02d", minutes, ":", sec);
    if (hours > 0) text = wxString::Format("%02d%s", hours, ":") + text;
    return text;
}

void splitString(const wxString& text, wxArrayString& out, const wxString& delimiters) {
    out.Clear();
    wxStringTokenizer tokens(text, delimiters);
    while (tokens.HasMoreTokens()) out.Add(tokens.GetNextToken());
}

void splitMultiString(const wchar_t* list, wxArrayString& out) {
    out.Clear();
    if (!list) return;
    for (const wchar_t* at = list;;) {
        size_t length = std::char_traits<wchar_t>::length(at);
        if (length == 0 || (length & (size_t(1) << 30))) break;
        // Texts of 260 characters or more are cut to 259, as the fixed copy buffer held them.
        out.Add(wxString(at, std::min<size_t>(length, 259)));
        at += length + 1;
    }
}

wxString pathToURI(const wxString& path) {
    vesk::P<vesk::IURI> uri = vesk::uriFromPath(fromWx(path));
    return uri ? toWx(uri->toString()) : wxString();
}

void encodeBase64(wxInputStream& in, wxString& out) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out.clear();
    const wxFileOffset size = in.GetLength();
    if (size <= 0) return;
    std::string bytes;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return;
    }
    in.Read(bytes.data(), bytes.size());
    bytes.resize(in.LastRead());
    std::string text;
    text.reserve((8 * bytes.size() + 5) / 6);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = uint8_t(bytes[i]) << 16 | uint8_t(bytes[i + 1]) << 8 | uint8_t(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) text.push_back(kAlphabet[(v >> shift) & 63]);
    }
    if (bytes.size() - i == 1) {
        uint8_t a = uint8_t(bytes[i]);
        text.push_back(kAlphabet[a >> 2]);
        text.push_back(kAlphabet[(a & 3) << 4]);
    } else if (bytes.size() - i == 2) {
        uint8_t a = uint8_t(bytes[i]), b = uint8_t(bytes[i + 1]);
        text.push_back(kAlphabet[a >> 2]);
        text.push_back(kAlphabet[(a & 3) << 4 | b >> 4]);
        text.push_back(kAlphabet[(b & 15) << 2]);
    }
    out = wxString::FromAscii(text.c_str());
}

bool sanitizeFilePath(const wxString& path, wxFileName& out) {
    // POSIX form of the rules: "\" becomes "/", the characters no file name may hold become "_", a
    // drive prefix "C:" goes and the path is made absolute; "//" collapses.
    bool changed = false;
    wxString result;
    for (wxUniChar c : path) {
        if (c == '\\') {
            result += '/';
            changed = true;
        } else if (c == '<' || c == '>' || c == '?' || c == '"' || c == '|') {
            result += '_';
            changed = true;
        } else {
            result += c;
        }
    }
    if (result.length() >= 2 && result[1] == ':' && wxIsalpha(result[0]) && result[0] < 128) {
        result = result.Mid(2);
        changed = true;
    }
    if (result.Replace(":", "_")) changed = true;
    if (!result.StartsWith("/")) {
        result = "/" + result;
        changed = true;
    }
    if (result.Replace("//", "/")) changed = true;
    out.Assign(result, wxPATH_NATIVE);
    return !changed;
}

vesk::P<vesk::IIcon> createIcon(const vesk::IURI& uri, int width, int height) {
    try {
        return vesk::getGlobal<vesk::IIconFactory>()->loadIcon(uri, width, height);
    } catch (const vesk::CException&) {
        return nullptr;
    }
}

void setWindowIconFromModule(wxTopLevelWindow* window) {
    // The program's icon PNGs lie in the "icons" folder beside the program's folder.
    wxFileName folder = wxFileName::DirName(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath());
    folder.RemoveLastDir();
    folder.AppendDir("icons");
    wxArrayString files;
    if (!folder.DirExists() || wxDir::GetAllFiles(folder.GetPath(), &files, "*.png", wxDIR_FILES) == 0) return;
    files.Sort();
    wxIconBundle bundle;
    for (const wxString& file : files) bundle.AddIcon(file, wxBITMAP_TYPE_PNG);
    if (!bundle.IsEmpty()) window->SetIcons(bundle);
}

wxRect frameRectOf(wxWindow* window) {
    if (!window) return wxRect();
    GtkWidget* widget = window->IsTopLevel() && window->IsShown() ? window->GetHandle() : nullptr;
    GdkWindow* shown = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!shown || !gdk_window_is_visible(shown)) return window->GetRect();
    GdkRectangle frame;
    gdk_window_get_frame_extents(shown, &frame);
    return wxRect(frame.x, frame.y, frame.width, frame.height);
}

namespace {

// Returns the size it centred; a size smaller than atLeast (a frame mapped anew passes through tiny sizes)
// counts as atLeast.
wxSize placeCentredNow(wxWindow* window, wxWindow* reference, wxSize atLeast = wxSize()) {
    wxWindow* top = reference ? wxGetTopLevelParent(reference) : nullptr;
    if (top == window) top = nullptr;
    auto* frame = dynamic_cast<wxTopLevelWindow*>(top);
    const bool onReference = top && top->IsShown() && !(frame && frame->IsIconized());
    int index = onReference ? wxDisplay::GetFromWindow(top) : wxNOT_FOUND;
    if (index == wxNOT_FOUND) index = wxDisplay::GetFromWindow(window);
    if (index == wxNOT_FOUND) index = 0;
    const wxRect area = wxDisplay(unsigned(index)).GetClientArea();
    wxSize size = window->GetSize();
    if (size.x > area.width || size.y > area.height) {
        size.DecTo(area.GetSize());
        window->SetSize(size);
        size = window->GetSize();
    }
    size.IncTo(atLeast);
    const wxRect around = onReference ? frameRectOf(top) : area;
    wxPoint position(around.x + (around.width - size.x) / 2, around.y + (around.height - size.y) / 2);
    position.x = std::max(area.x, std::min(position.x, area.GetRight() + 1 - size.x));
    position.y = std::max(area.y, std::min(position.y, area.GetBottom() + 1 - size.y));
    if (window->IsShown() && frameRectOf(window).GetPosition() == position) return size;
    if (position == window->GetPosition()) window->Move(position + wxPoint(1, 0));
    window->Move(position);
    return size;
}

// What a window waiting to be centred again holds: one per window, whatever the number of showings.
struct CCentring {
    wxWeakRef<wxWindow> reference;
    wxSize size;
    bool pending = false;
    std::chrono::steady_clock::time_point shownAt;
};

std::map<wxWindow*, std::shared_ptr<CCentring>>& centrings() {
    static std::map<wxWindow*, std::shared_ptr<CCentring>> held;
    return held;
}

}  // namespace

void placeCentredOn(wxWindow* window, wxWindow* reference) {
    if (!window) return;
    const wxSize size = placeCentredNow(window, reference);
    if (window->IsShown()) return;
    auto found = centrings().find(window);
    if (found == centrings().end()) {
        auto centring = std::make_shared<CCentring>();
        found = centrings().emplace(window, centring).first;
        // A window shown again after another of its kind went may be mapped where the manager puts it, and a
        // window may take its final size when shown: once shown, it is centred again.
        window->Bind(wxEVT_SHOW, [window, centring](wxShowEvent& event) {
            event.Skip();
            if (!event.IsShown() || !centring->pending) return;
            centring->pending = false;
            centring->shownAt = std::chrono::steady_clock::now();
            window->CallAfter([window, centring, size = centring->size] {
                if (window->IsShown()) placeCentredNow(window, centring->reference.get(), size);
            });
        });
        // The toolkit may still grow it to its contents after it is shown: it stays centred while it settles,
        // long before a user could have moved it.
        window->Bind(wxEVT_SIZE, [window, centring](wxSizeEvent& event) {
            event.Skip();
            if (centring->pending || std::chrono::steady_clock::now() - centring->shownAt > std::chrono::seconds(2))
                return;
            window->CallAfter([window, centring] {
                if (window->IsShown()) placeCentredNow(window, centring->reference.get());
            });
        });
        window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
            event.Skip();
            if (event.GetEventObject() == window) centrings().erase(window);
        });
    }
    CCentring& centring = *found->second;
    centring.reference = reference;
    centring.size = size;
    centring.pending = true;
    centring.shownAt = {};
}

}  // namespace wxutil
