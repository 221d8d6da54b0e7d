// Small helpers every editor source shares: localised texts, paths and URIs, DPI scaling, fitting,
// time mappings over cuts, slide durations and the tables of effect kinds and categories.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/geometry.h>
#include <wx/image.h>
#include <wx/string.h>

#include "vesk/FileSystem.h"
#include "vesk/Object.h"
#include "vesk/URI.h"
#include "vesk/gui/win32/WxFileNames.h"
#include "wxutil/EditorTexts.h"

class wxBitmap;
class wxWindow;

namespace med {

// ---- texts (fromWx, toWx and localizeWx come with EditorTexts)
// The system's reason for a failed call (an errno value) in the user's language; the system's own text for
// the rare ones.
wxString systemErrorText(int error);
// The reason of systemErrorText for the first system error a report of another process quotes in the C
// library's words (an encoder's "No space left on device"); empty when it quotes none.
wxString systemReasonInReport(const wxString& report);

// ---- paths and URIs
// A file name's text and its bytes for the system's calls; shownFileName marks bytes that are not UTF-8.
using vesk::gui::win32::fileNameBytes;
using vesk::gui::win32::fileNameText;
using vesk::gui::win32::shownFileName;
wxString uriTextToPath(const wxString& uriText);
wxString toForwardSlashes(const wxString& text);
// name + ".1." + extension in the same folder (the log med.log is backed up as med.1.log).
wxFileName backupFileName(const wxFileName& file);
// A source that is no file marks the application's local copies first. Null when the listener cancelled.
vesk::P<vesk::IURI> copyToLocalFile(const vesk::IURI* targetFolder, const vesk::IURI* source,
                                    vesk::ICopyLocalProgessListener* listener);
// Existing "file" folders get a trailing "/".
void normalizeDirectoryURIs(std::vector<vesk::P<vesk::IURI>>& uris);
// The same for an offered list, as the file collector needs it: folder addresses marked, other entries
// kept in their places.
vesk::P<vesk::IArray> withFoldersMarked(vesk::IArray* offered);
int countNonFileURIs(const std::vector<vesk::P<vesk::IURI>>& uris);

// ---- DPI: the screen's DPI over 96, read on every call
int scaleForDpi(int value, bool force = false);
wxPoint scalePointForDpi(const wxPoint& point);
wxSize scaleSizeForDpi(const wxSize& size);
wxSize unscaleSizeForDpi(const wxSize& size);
// The size, made no larger than the work area of the display the window is on (the first without one):
// a layout scaled for a high DPI may outgrow the screen.
wxSize fitOnDisplay(const wxWindow* window, const wxSize& size);
// The largest size of the source's aspect ratio inside the box.
wxSize fitSize(const wxSize& box, const wxSize& source);
void rescaleToFit(wxImage& image, const wxSize& box);
void fitImageInto(wxImage& image, const wxSize& box);

// ---- numbers
bool isNearlyEqual(double a, double b);
bool isNearlyEqualWithin(double a, double b, double tolerance);
using Cuts = std::vector<std::pair<double, double>>;
// A time on a clip with its cuts removed to the clip's source time, and back.
double positionWithCuts(double position, double offset, const Cuts& cuts);
double positionWithoutCuts(double position, double offset, const Cuts& cuts);
void linearSteps(double from, double to, int count, std::vector<double>& steps);
bool isLegacyProjectVersion(int version);
bool rectanglesTouch(const wxRect& a, const wxRect& b);

struct SlideDurations {
    double picture = 0;
    double transition = 0;
};
SlideDurations fitSlideDurations(double transitionShare, int pictures, int transitions, double total,
                                 bool withTransitions, double fixedPart);
struct SlideRecommendation {
    double picture = 0;
    double transition = 0;
    int count = 0;
};
SlideRecommendation recommendSlideDurations(double percentage, int count, double total, bool withTransitions);

// The order the shuffle buttons give, as indices of the entries: taken from the first, each goes before
// one of those already placed (the application generator's next number modulo their count), so the
// first entry always ends last.
std::vector<size_t> shuffledOrder(size_t count);
template <class T>
std::vector<T> shuffled(const std::vector<T>& entries) {
    std::vector<T> order;
    order.reserve(entries.size());
    for (const size_t index : shuffledOrder(entries.size())) order.push_back(entries[index]);
    return order;
}

// ---- windows and images
void centerOnWindow(wxWindow* reference, wxWindow* window);
wxColour accentColourOf(const wxImage& image);
wxImage limitAlpha(const wxImage& image, unsigned char maximum);

// ---- tables (names compare exactly; an unknown name gives 0)
int kenBurnsKindFromName(const wxString& name);
wxString kenBurnsKindName(int kind);
wxString kenBurnsKindText(int kind);
int musicEffectCategoryFromName(const wxString& name);

wxString musicEffectCategoryText(int category);
wxString themeCategoryText(int category);
int themeCategoryFromMusicCategory(int category);
int musicCategoryFromThemeCategory(int category);

}  // namespace med
