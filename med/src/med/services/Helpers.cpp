/*
 * Gathers the calculations and lookups the editor's parts share, mostly free functions that keep
 * no state of their own. Sizes are scaled by a DPI read afresh on each call, images are fitted
 * through one common aspect ratio calculation, and clip times are mapped across cuts in both
 * directions. Copying, shuffling and DPI reading rely on global services, so these must be set up
 * before the calls. The tables at the end tie numbers, stored names and shown texts together by
 * position, so an entry moved in one place must move in the others.
 */
#include "med/services/Helpers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <locale.h>

#include <wx/display.h>
#include <wx/window.h>

#include "kmf2/common/ColourConversion.h"
#include "med/services/ServiceContext.h"
#include "vesk/System.h"
#include "vesk/win32/SystemInformation.h"
#include "wxutil/DCHelper.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

// A reading of zero or less counts as 96, that is, no scaling. unscaleSizeForDpi divides by this
// value and relies on it being positive.
int32_t screenDpi() {
    int32_t dpi = vesk::getGlobal<vesk::ISystemInformation>()->getDpi();
    return dpi > 0 ? dpi : 96;
}

// The product is formed in 64 bits so that large values do not overflow before the division. The
// result is cut towards zero: 5 at 120 DPI is 600 / 96 = 6.25, so 6.
int scaled(int value, int32_t dpi) { return int(int64_t(value) * dpi / 96); }

// A null address counts as no file, which the callers build on.
bool isFileURI(const vesk::IURI* uri) { return uri && uri->isScheme(vesk::String(u"file")); }

}  // namespace

// True while a title still holds its placeholder. Surrounding blanks are ignored, on a copy
// because Trim changes the string in place. The English prompts match under any interface
// language, the translated ones only under the current one.
bool isThemePrompt(const wxString& text) {
    const wxString shown = wxString(text).Trim(true).Trim(false);
    if (shown.empty()) return false;
    for (const char* placeholder : {"$$INSERTTITLE$$", "$$INSERTSUBTITLE$$", "Click here to edit title",
                                    "Click here to edit subtitle"})
        if (shown == placeholder) return true;
    return shown == localizeWx("med.theme.inserttitle", "Click here to edit title") ||
           shown == localizeWx("med.theme.insertsubtitle", "Click here to edit subtitle");
}

wxString systemErrorText(int error) {
    static const struct {
        int error;
        const char *key, *text;
    } known[] = {{ENOSPC, "med.systemerror.nospace", "There is no space left on the disk."},
                 {EDQUOT, "med.systemerror.quota", "Your disk quota is used up."},
                 {EACCES, "med.systemerror.denied", "You have no permission to do that there."},
                 {EPERM, "med.systemerror.denied", "You have no permission to do that there."},
                 {EROFS, "med.systemerror.readonly", "The disk can only be read, not written."},
                 {ENOENT, "med.systemerror.notfound", "The file or folder does not exist."},
                 {ENOTDIR, "med.systemerror.notafolder", "A part of the path is not a folder."},
                 {EISDIR, "med.systemerror.afolder", "There is a folder of that name."},
                 {ENAMETOOLONG, "med.systemerror.toolong", "The name is too long."},
                 {EIO, "med.systemerror.io", "The disk reported an error while reading or writing."}};
    // Two errors may share one text, as EACCES and EPERM do, but each number may stand only once:
    // the first match wins.
    for (const auto& k : known)
        if (k.error == error) return localizeWx(k.key, k.text);
    return wxString::FromUTF8(std::strerror(error));
}

wxString systemReasonInReport(const wxString& report) {
    // Disk and permission faults only: those a user can mend, in the order they explain a failed write.
    // The other process may speak the C locale's words or the user's.
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // This order decides, not the place in the report: one that quotes "Permission denied" first
    // and "No space left on device" later still gives the text for the full disk.
    for (int error : {ENOSPC, EDQUOT, EROFS, EACCES, EPERM, EIO}) {
        const char* said[] = {std::strerror(error), c ? ::strerror_l(error, c) : ""};
        // An empty text is passed over, since it would be found in every report.
        for (const char* text : said)
            if (*text && report.Find(wxString::FromUTF8(text)) != wxNOT_FOUND) return systemErrorText(error);
    }
    return wxString();
}

wxString uriTextToPath(const wxString& uriText) {
    vesk::CURI uri(fromWx(uriText));
    return toWx(vesk::getGlobal<vesk::ISystem>()->pathFromURI(&uri, 0));
}

wxString toForwardSlashes(const wxString& text) {
    wxString result(text);
    result.Replace("\\", "/");
    return result;
}

wxFileName backupFileName(const wxFileName& file) {
    wxFileName backup(file);
    backup.SetFullName(file.GetName() + ".1." + file.GetExt());
    return backup;
}

vesk::P<vesk::IURI> copyToLocalFile(const vesk::IURI* targetFolder, const vesk::IURI* source,
                                    vesk::ICopyLocalProgessListener* listener) {
    // The mark is set before the copy starts and stays even if the copy is then cancelled. A null
    // source sets it too.
    if (!isFileURI(source)) serviceContext()->setLocalCopiesMade(true);
    return vesk::getGlobal<vesk::ISystem>()->makeLocalCopy(targetFolder, source, listener);
}

void normalizeDirectoryURIs(std::vector<vesk::P<vesk::IURI>>& uris) {
    auto& system = vesk::getGlobal<vesk::ISystem>();
    for (auto& uri : uris) {
        // The scheme is tested first, so the file system is asked about file addresses only.
        if (!isFileURI(uri.get()) || !system->isFolder(uri.get())) continue;
        std::string text = uri->toString().toStdString();
        if (!text.empty() && text.back() == '/') continue;
        uri = vesk::create<vesk::CURI>(vesk::String::fromStdString(text + "/"));
    }
}

// Works in two passes: the addresses are pulled out and marked together, then merged back among
// the other entries. From [u1, x, u2] come the addresses [u1, u2] and the result [u1, x, u2] with
// folders marked. The offered list is not changed, and null gives an empty array.
vesk::P<vesk::IArray> withFoldersMarked(vesk::IArray* offered) {
    std::vector<vesk::P<vesk::IURI>> uris;
    const int32_t count = offered ? offered->getCount() : 0;
    for (int32_t i = 0; i < count; ++i)
        if (auto* uri = dynamic_cast<vesk::IURI*>(offered->get(i))) uris.push_back(vesk::P<vesk::IURI>::share(uri));
    normalizeDirectoryURIs(uris);
    vesk::P<vesk::IArray> marked = vesk::createArray(count + 1);
    size_t next = 0;
    for (int32_t i = 0; i < count; ++i) {
        // This test must stay the same as in the collecting loop, or next would run out of step
        // with the entries.
        if (dynamic_cast<vesk::IURI*>(offered->get(i)))
            marked->add(uris[next++].get());
        else
            marked->add(offered->get(i));
    }
    return marked;
}

int countNonFileURIs(const std::vector<vesk::P<vesk::IURI>>& uris) {
    int count = 0;
    for (const auto& uri : uris)
        if (!isFileURI(uri.get())) ++count;
    return count;
}

int scaleForDpi(int value, bool force) {
    // Negative values such as the -1 of wxWidgets for "default" pass unscaled. With force they are
    // scaled as well.
    if (!force && value < 0) return value;
    return scaled(value, screenDpi());
}

// Unlike scaleForDpi this scales negative coordinates too: -10 at 144 DPI gives -15.
wxPoint scalePointForDpi(const wxPoint& point) {
    int32_t dpi = screenDpi();
    return {scaled(point.x, dpi), scaled(point.y, dpi)};
}

wxSize scaleSizeForDpi(const wxSize& size) {
    int32_t dpi = screenDpi();
    return {scaled(size.x, dpi), scaled(size.y, dpi)};
}

// Not an exact inverse, because both directions cut off fractions: at 120 DPI 5 scales to 6, and 6
// comes back as 4.
wxSize unscaleSizeForDpi(const wxSize& size) {
    int32_t dpi = screenDpi();
    return {int(int64_t(size.x) * 96 / dpi), int(int64_t(size.y) * 96 / dpi)};
}

// Limits each side on its own, so the aspect ratio may change. Without a display the size is
// returned as given, and an area side of zero sets no limit.
wxSize fitOnDisplay(const wxWindow* window, const wxSize& size) {
    if (wxDisplay::GetCount() == 0) return size;
    const int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
    wxSize fitted = size;
    if (area.width > 0) fitted.x = std::min(fitted.x, area.width);
    if (area.height > 0) fitted.y = std::min(fitted.y, area.height);
    return fitted;
}

wxSize fitSize(const wxSize& box, const wxSize& source) {
    // An empty source has no aspect ratio: nothing of it fits.
    if (source.x <= 0 || source.y <= 0) return {0, 0};
    double ratio = double(source.x) / double(source.y);
    // If the height that belongs to the full box width is too tall, the height limits, otherwise
    // the width. For a box of 100 x 100, a source of 100 x 200 has ratio 0.5 and 100 / 0.5 = 200 >
    // 100, giving 50 x 100; a source of 200 x 100 gives 100 x 50. Adding 0.5 rounds to the nearest
    // pixel.
    if (box.x / ratio > box.y) return {int(ratio * box.y + 0.5), int(box.y + 0.5)};
    return {int(box.x + 0.5), int(box.x / ratio + 0.5)};
}

void rescaleToFit(wxImage& image, const wxSize& box) {
    wxSize size = fitSize(box, image.GetSize());
    // A very flat image can round to nothing: 1000 x 1 in a box of 100 x 100 gives 100 x 0. Such
    // an image keeps its size.
    if (size.x > 0 && size.y > 0) image.Rescale(size.x, size.y, wxIMAGE_QUALITY_NORMAL);
}

void fitImageInto(wxImage& image, const wxSize& box) {
    // Only an image that exceeds the box on neither side is enlarged here; one too large on either
    // side goes to the shared scaler.
    if (box.x >= image.GetWidth() && box.y >= image.GetHeight()) {
        wxSize size = fitSize(box, image.GetSize());
        if (size.x > 0 && size.y > 0) image.Rescale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
        return;
    }
    vesk::getGlobal<wxutil::CDCHelper>()->scaleImage(image, box);
}

bool isNearlyEqual(double a, double b) { return std::fabs(a - b) < 0.0001; }
bool isNearlyEqualWithin(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }

// The cuts must be in ascending order and in source time. Each cut passed pushes the result on
// before the next is compared: with cuts 2-4 and 6-7 and no offset, 3 becomes 5 and stops before
// 6, while 5 becomes 7, passes 6 and ends at 8.
double positionWithCuts(double position, double offset, const Cuts& cuts) {
    double result = position + offset;
    for (const auto& [start, end] : cuts) {
        // A position exactly at a cut's start stays in front of it.
        if (!(result > start)) break;
        result += end - start;
    }
    return result;
}

double positionWithoutCuts(double position, double offset, const Cuts& cuts) {
    double result = position;
    // Compares with the unchanged source position, because the ends are source times too; the
    // shrinking result would miss later cuts. With cuts 2-4 and 6-7, 8 goes back to 5.
    for (const auto& [start, end] : cuts)
        if (end <= position) result -= end - start;
    return result - offset;
}

void linearSteps(double from, double to, int count, std::vector<double>& steps) {
    steps.clear();
    if (count <= 0) return;
    double step = (to - from) / count;
    // The end value is not included: 0 to 1 in 4 steps gives 0, 0.25, 0.5 and 0.75. Multiplying
    // keeps rounding errors from adding up.
    for (int i = 0; i < count; ++i) steps.push_back(from + i * step);
}

bool isLegacyProjectVersion(int version) { return version < 4; }

// Shared edges count: a rectangle at x 0 of width 10 touches one that starts at x 10 if they also
// meet vertically.
bool rectanglesTouch(const wxRect& a, const wxRect& b) {
    return a.x + a.width >= b.x && b.x + b.width >= a.x && a.y + a.height >= b.y && b.y + b.height >= a.y;
}

// Splits the total by share: with share 0.3, 4 pictures, 3 transitions and total 70, pictures get
// 49 / 4 = 12.25 and transitions 21 / 3 = 7. A fixedPart of 14 takes 14 / 7 = 2 off each, leaving
// 10.25 and 5, which add up to 56. Without usable transitions the total is divided among the
// pictures alone.
SlideDurations fitSlideDurations(double share, int pictures, int transitions, double total, bool withTransitions,
                                 double fixedPart) {
    SlideDurations result;
    if (pictures <= 0) return result;
    if (!withTransitions || pictures == 1 || transitions <= 0) {
        result.picture = total / pictures;
        return result;
    }
    double h = pictures + transitions;
    double l = h * (1 - share);
    result.picture = l * total / h / pictures;
    result.transition = total * (h - l) / h / transitions;
    if (fixedPart > 0) {
        result.picture -= fixedPart / h;
        result.transition -= fixedPart / h;
    }
    // This floor goes before the total, so the slides may together last longer than asked.
    if (result.picture < 1) result.picture = 1;
    return result;
}

SlideRecommendation recommendSlideDurations(double percentage, int count, double total, bool withTransitions) {
    SlideRecommendation result;
    double n = percentage / 100 * count;
    // At least 2, even for fewer pictures, which also keeps the division by count - 1 from meeting
    // zero. Fractions are cut off.
    result.count = int(n < 2 ? 2 : n);
    if (withTransitions) {
        // About a third of the time goes to transitions, each held between 0.5 and 3. For 50
        // percent of 20 pictures and total 60, 10 pictures have 9 transitions of 0.33 * 60 / 9 =
        // 2.2, leaving (60 - 19.8) / 10 = 4.02 per picture.
        double t = 0.33 * total / (result.count - 1);
        result.transition = t < 0.5 ? 0.5 : (t > 3 ? 3 : t);
    }
    double picture = (total - (result.count - 1) * result.transition) / result.count;
    result.picture = picture < 1 ? 1 : picture;
    return result;
}

std::vector<size_t> shuffledOrder(size_t count) {
    const auto context = serviceContext();
    const auto random = context ? context->getRandomGenerator() : nullptr;
    std::vector<size_t> order;
    order.reserve(count);
    if (count > 0) order.push_back(0);  // nothing to go before: the first entry draws no number
    for (size_t index = 1; index < count; ++index) {
        // Without a context or generator the C library's numbers serve instead.
        const uint32_t r = random ? random->nextUInt32() : uint32_t(std::rand());
        // The remainder is always below the current size, so nothing lands behind entry 0. From
        // [1, 0], a draw of 7 gives 7 % 2 = 1 and puts 2 at place 1: [1, 2, 0].
        order.insert(order.begin() + long(r % order.size()), index);
    }
    return order;
}

void centerOnWindow(wxWindow* reference, wxWindow* window) {
    if (!reference || !window) return;
    wxutil::placeCentredOn(window, reference);
}

// Averages the picture's colour, keeps the hue and raises saturation and brightness. Alpha plays
// no part in the average, and an image without pixels gives opaque black.
wxColour accentColourOf(const wxImage& image) {
    int64_t pixels = int64_t(image.GetWidth()) * image.GetHeight();
    if (pixels <= 0 || !image.GetData()) return wxColour(0, 0, 0, 255);
    const unsigned char* data = image.GetData();
    uint64_t sums[3] = {0, 0, 0};
    for (int64_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) sums[c] += data[i * 3 + c];
    unsigned char avg[3];
    for (int c = 0; c < 3; ++c) {
        uint64_t v = sums[c] / uint64_t(pixels);
        avg[c] = (unsigned char)(v > 255 ? 255 : v);
    }
    double hue = 0, saturation = 0, value = 0;
    uint8_t rgb[3];
    // The second conversion runs only after the first succeeded, as it needs its results. If
    // either fails, the plain average is returned.
    if (!kmf2::common::rgbToHsv(avg[0], avg[1], avg[2], hue, saturation, value) ||
        !kmf2::common::hsvToRgb(hue, std::min(1.0, saturation + 0.4), std::min(1.0, value + 0.1), rgb[0], rgb[1],
                                rgb[2]))
        return wxColour(avg[0], avg[1], avg[2], 255);
    return wxColour(rgb[0], rgb[1], rgb[2], 255);
}

wxImage limitAlpha(const wxImage& image, unsigned char maximum) {
    // wxImage objects share their pixels when assigned, so a real copy is needed to leave the
    // caller's image alone.
    wxImage copy = image.Copy();
    if (!copy.IsOk()) return copy;
    // An image without alpha or mask becomes fully opaque here, so the loop then sets it to
    // maximum throughout. Existing values are only lowered: 50 stays 50 under a maximum of 128.
    if (!copy.HasAlpha()) copy.InitAlpha();
    unsigned char* alpha = copy.GetAlpha();
    int64_t pixels = int64_t(copy.GetWidth()) * copy.GetHeight();
    for (int64_t i = 0; i < pixels; ++i)
        if (alpha[i] > maximum) alpha[i] = maximum;
    return copy;
}

// ---- tables

namespace {

// The position is the kind's number, used in both directions and by the cases of kenBurnsKindText.
const char* const kKenBurnsNames[] = {"kbet_none", "kbet_zoomnoborder", "kbet_zoomsomeborder", "kbet_random",
                                      "kbet_custom"};
// From 1 on these run one behind the theme categories, which have the user's own themes at 1.
const char* const kMusicCategoryNames[] = {"memct_all",      "memct_romance", "memct_travel",
                                           "memct_film",     "memct_music",   "memct_holidays",
                                           "memct_sports",   "memct_home",    "memct_outdoor"};

template <size_t N>
int indexOf(const char* const (&names)[N], const wxString& name) {
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) return int(i);
    return 0;
}

}  // namespace

int kenBurnsKindFromName(const wxString& name) { return indexOf(kKenBurnsNames, name); }

// The bound 4 is the table's last index and must grow with it. Kinds outside fall back to the
// first name.
wxString kenBurnsKindName(int kind) { return kind >= 0 && kind <= 4 ? kKenBurnsNames[kind] : kKenBurnsNames[0]; }

wxString kenBurnsKindText(int kind) {
    switch (kind) {
        case 0: return localizeWx("med.KenBurnsEffectType.none", "No default Ken Burns effect");
        case 1: return localizeWx("med.KenBurnsEffectType.zoomnoborder", "Zoom with no border");
        case 2: return localizeWx("med.KenBurnsEffectType.someborder", "Zoom with some border");
        case 3: return localizeWx("med.KenBurnsEffectType.randomeffect", "Random Ken Burns effect");
        // Also reached by kind 4, kbet_custom, which has a name but no text.
        default: return wxString();
    }
}

int musicEffectCategoryFromName(const wxString& name) { return indexOf(kMusicCategoryNames, name); }

wxString themeCategoryText(int category) {
    switch (category) {
        case 0: return localizeWx("med.ThemeMainCategoryType.all", "All categories");
        case 1: return localizeWx("med.ThemeMainCategoryType.user", "Your own themes");
        case 2: return localizeWx("med.ThemeMainCategoryType.romance", "Romance");
        case 3: return localizeWx("med.ThemeMainCategoryType.travel", "Travel");
        case 4: return localizeWx("med.ThemeMainCategoryType.film", "Film");
        case 5: return localizeWx("med.ThemeMainCategoryType.music", "Music");
        case 6: return localizeWx("med.ThemeMainCategoryType.holidays", "Holidays");
        case 7: return localizeWx("med.ThemeMainCategoryType.sports", "Sports");
        case 8: return localizeWx("med.ThemeMainCategoryType.home", "Home");
        case 9: return localizeWx("med.ThemeMainCategoryType.outdoor", "Outdoor");
        default: return wxString();
    }
}

wxString musicEffectCategoryText(int category) {
    if (category == 0) return themeCategoryText(0);
    // Borrows the theme text one place further on: music category 3, memct_film, shows theme text
    // 4, "Film".
    if (category >= 1 && category <= 8) return themeCategoryText(category + 1);
    return wxString();
}

int themeCategoryFromMusicCategory(int category) { return category >= 1 && category <= 8 ? category + 1 : 0; }
// Theme category 1, the user's own themes, has no music counterpart and becomes 0, all categories.
int musicCategoryFromThemeCategory(int category) { return category >= 2 && category <= 9 ? category - 1 : 0; }

}  // namespace med
