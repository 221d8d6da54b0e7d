/*
 * Translates the project's small number codes to and from the words in its XML. Most tables use
 * the position of a word as its code. The parsers differ on unknown text: aspect ratio, use and
 * scale mode fall back to 0, while movie type, action type and change-page kind raise.
 */
#include "authed/data/ValueSets.h"

#include <iterator>

#include "vesk/Exception.h"

namespace authed::data {

namespace {

// The order in these tables is the numbering, so moving an entry changes what stored texts mean.
const char* const kAspects[] = {"16:9", "4:3"};
const char* const kUsages[] = {"none", "mainmenu", "submenu", "chapter"};
const char* const kScaleModes[] = {"scale-width", "scale-height", "scale-fitting"};
const char* const kActionTypes[] = {"undefined", "change-page", "play", "play-all"};
const char* const kChangePages[] = {"goto-mainpage", "go-back", "goto-page"};

// Being noreturn, it can end a function that has to return a value.
[[noreturn]] void raise(const char* text) { throw vesk::CException(vesk::String(text), vesk::String()); }

// Case counts here: "submenu" gives 2, "Submenu" gives 0.
template <size_t N>
int exactIndex(const char* const (&names)[N], const wxString& text) {
    for (size_t i = 0; i < N; ++i)
        if (text == names[i]) return int(i);
    return 0;
}

// Gives -1 for an unknown text, so callers can tell it from the valid code 0.
template <size_t N>
int caselessIndex(const char* const (&names)[N], const wxString& text) {
    for (size_t i = 0; i < N; ++i)
        if (text.IsSameAs(names[i], false)) return int(i);
    return -1;
}

template <size_t N>
wxString nameOr(const char* const (&names)[N], int value, const char* other) {
    if (value >= 0 && size_t(value) < N) return names[value];
    return other;
}

}  // namespace

wxString aspectRatioToText(int value) {
    // Must come before the lookup, which has no bounds check of its own.
    if (value != 0 && value != 1) raise("Unkown Screen Type");
    return kAspects[value];
}

int parseAspectRatio(const wxString& text) { return exactIndex(kAspects, text); }

double heightFactor(int aspect) {
    if (aspect == 0) return 0.5625;
    if (aspect == 1) return 0.75;
    return 1.0;
}

wxString usageToText(int value) { return nameOr(kUsages, value, "unknown"); }
int parseUsage(const wxString& text) { return exactIndex(kUsages, text); }
wxString scaleModeToText(int value) { return nameOr(kScaleModes, value, "unknown"); }
int parseScaleMode(const wxString& text) { return exactIndex(kScaleModes, text); }

wxString movieTypeName(int code) {
    // Code 4 has no name and raises like any other unknown code.
    switch (code) {
        case 0: return "movie-file";
        case 1: return "slideshow";
        case 2: return "edited-movie";
        case 3: return "theme";
        case 5: return "custom";
        default: raise("Unknown Movie type");
    }
}

int parseMovieType(const wxString& name) {
    // Stops at 3 because asking for the name of 4 would raise inside the loop.
    for (int code = 0; code <= 3; ++code)
        if (name.IsSameAs(movieTypeName(code), false)) return code;
    raise("Unknown Movie type");
}

wxString actionTypeToText(int code) {
    if (code < 0 || size_t(code) >= std::size(kActionTypes)) raise("Unknown Action type");
    return kActionTypes[code];
}

int parseActionType(const wxString& text) {
    int code = caselessIndex(kActionTypes, text);
    if (code < 0) raise("Unknown Action type");
    return code;
}

wxString changePageToText(int code) {
    if (code < 0 || size_t(code) >= std::size(kChangePages)) raise("Unknown Change page type");
    return kChangePages[code];
}

int parseChangePage(const wxString& text) {
    int code = caselessIndex(kChangePages, text);
    if (code < 0) raise("Unknown Change page type");
    return code;
}

}  // namespace authed::data
