/*
 * Turns caught errors of several libraries into log entries and into short localized messages for
 * the user. The two halves are independent: the log functions write every detail of an error as
 * label and value lines, while the message functions write nothing and recognise just a few cases.
 * An empty message means the error was not one of those cases. Text from vesk and standard
 * exceptions is searched for known phrases and for an embedded XML error, and disc errors with
 * code 35 join the same XML path. No state is kept here; the service context is looked up for each
 * log call.
 */
#include "med/services/ErrorLogfileHandler.h"

#include <string>
#include <vector>

#include <wx/string.h>

#include "med/services/Helpers.h"
#include "med/services/ServiceContext.h"
#include "vesk/Localize.h"

namespace med::ErrorLogfileHandler {

namespace {

// A null pointer becomes empty text, so the log functions can pass optional strings straight
// through. Bytes that are not valid UTF-8 also come out empty.
wxString utf8(const char* text) { return text ? wxString::FromUTF8(text) : wxString(); }
wxString number(int32_t value) { return wxString::Format("%d", int(value)); }

// The first line as an error entry, the rest as information.
void write(const std::vector<wxString>& lines) {
    // Without a context there is no log yet.
    const auto context = findServiceContext();
    // The emptiness test also protects front() below, which needs at least one line.
    if (!context || lines.empty()) return;
    context->logError(lines.front());
    for (size_t i = 1; i < lines.size(); ++i) context->log(lines[i]);
}

// The English text goes along with the key. Placeholders such as %FILE% are filled in by the
// caller afterwards, so a translation has to keep them unchanged.
vesk::String localized(const char* key, const char* english) {
    return vesk::localize(vesk::String(key), vesk::String::fromStdString(english));
}

// Expects the file as URI text and shows it as a path.
vesk::String fileNotFound(const wxString& uriText) {
    wxString path = uriTextToPath(uriText);
    return localized("med.ErrorLogfileHandler.FileNotFoundError",
                     "Could not access the file \"%FILE%\". Maybe it has been deleted or is used by another program.")
        .replaceNarrow("%FILE%", path.utf8_str());
}

}  // namespace

void logVeskError(const vesk::CException& e) {
    write({"vesk::CError", "pErr->getType()", toWx(e.getType()), "pErr->getText()", toWx(e.getText())});
}

void logBrmError(const brm::filesystem::CError& e) {
    write({"brm::filesystem::CError", "pErr->getType()", toWx(e.getType()), "pErr->getText()", toWx(e.getText())});
}

void logBrmEncodeError(const brm::filesystem::CEncodeError& e) {
    write({"brm::filesystem::CEncodeError", "pErr->getType()", toWx(e.getType()), "pErr->getText()",
           toWx(e.getText()), "pErr->getInfileId()", toWx(e.getInfileId())});
}

void logMedError(const IError& e) {
    write({"med::IError", "e.getCode()", number(e.getCode()), "e.getString()", utf8(e.getString()), "e.getWhat()",
           utf8(e.getWhat()), "e.getXML()", utf8(e.getXML())});
}

void logMovieDiscError(const CMovieDiscError& e) {
    write({"CMovieDiscError", "e.getCode()", number(e.getCode()), "e.getWhat()", utf8(e.getWhat()), "e.getString()",
           utf8(e.getString()), "e.getXML()", utf8(e.getXML())});
    // The wrapped disc error is optional. When present it gets its own block, so one exception can
    // leave two error entries in the log.
    if (moviedisc::IError* inner = e.getError())
        write({"CMovieDiscError included moviedisc::IError", "pError->getCode()", number(inner->getCode()),
               "pError->getString()", utf8(inner->getString()), "pError->getWhat()", utf8(inner->getWhat()),
               "pError->getAdditionalCode()", number(inner->getAdditionalCode()), "pError->getXML()",
               utf8(inner->getXML())});
}

void logMovieDiscIError(moviedisc::IError& e) {
    write({"moviedisc::IError", "e.getCode()", number(e.getCode()), "e.getString()", utf8(e.getString()),
           "e.getWhat()", utf8(e.getWhat()), "e.getAdditionalCode()", number(e.getAdditionalCode()), "e.getXML()",
           utf8(e.getXML())});
}

void logMgeError(const mge::IError& e) {
    write({"mge::IError", "e.getErrorCode()", number(e.getErrorCode()), "e.getErrorString()",
           utf8(e.getErrorString()), "e.getAdditionalErrorString()", utf8(e.getAdditionalErrorString()),
           "e.getKmfLog()", utf8(e.getKmfLog())});
}

// The text is read as ISO 8859-1, where every byte is a character, so a message in an unknown
// encoding is still logged instead of being lost to a failed conversion.
void logStdException(const std::exception& e) {
    const char* what = e.what();
    if (what)
        write({"std::exception", "pErr->what()", wxString(what, wxConvISO8859_1)});
    else
        write({"std::exception"});
}

vesk::String messageForVeskError(const vesk::CException* e) {
    return e ? messageFromText(e->getText()) : vesk::String("");
}

// Only the wrapped error decides the message; the outer code and texts reach just the log. Without
// a wrapped error the answer is empty.
vesk::String messageForMovieDiscError(const CMovieDiscError* e) {
    return e ? messageForMovieDiscIError(e->getError()) : vesk::String("");
}

vesk::String messageForMedError(const IError* e) {
    if (!e) return vesk::String("");
    switch (e->getCode()) {
    case 0:
        // For code 0 the error string is taken as the address of the file that could not be
        // opened.
        return fileNotFound(utf8(e->getString()));
    case 3:
    case 4:
        return localized("med.ErrorLogfileHandler.MissingPluginOrResource",
                         "Could not load some of the needed plugins or resources. Perhaps the program files are "
                         "damaged. Please reinstall it.");
    case 8:
        return localized("med.ErrorLogfileHandler.FileOrFolderNotReadable",
                         "A program file or directory is not readable. Please check your user privileges or "
                         "reinstall the programm.");
    case 19:
        return localized("med.ErrorLogfileHandler.CouldNotCreateDirectory",
                         "Could not create a new directory. Please check your user privileges and that there is "
                         "enough free space available on the target drive.");
    default:
        return vesk::String("");
    }
}

vesk::String messageForMovieDiscIError(moviedisc::IError* e) {
    if (!e) return vesk::String("");
    switch (e->getCode()) {
    case 16:
        return localized("med.ErrorLogfileHandler.InvalidPath", "Invalid path detected:\n%PATH%")
            .replaceNarrow("%PATH%", e->getString() ? e->getString() : "");
    case 28:
        return localized("med.ErrorLogfileHandler.TooManyVideos",
                         "Too many videos have been added. The playlist is restricted to 30 videos.");
    case 35:
        // Code 35 carries its reason in the XML. The null test is needed because a std::string
        // must not be built from a null pointer.
        return messageFromErrorXml(vesk::String::fromStdString(e->getXML() ? e->getXML() : ""));
    default:
        return vesk::String("");
    }
}

// These errors have no user message here, whatever their code; their details go to the log through
// logMgeError.
vesk::String messageForMgeError(const mge::IError*) { return vesk::String(""); }

vesk::String messageForStdException(const std::exception* e) {
    if (!e || !e->what()) return vesk::String("");
    return messageFromText(fromWx(wxString(e->what(), wxConvISO8859_1)));
}

// The tests run in order and the first match wins: a text naming both the graphics error and an
// XML error gives the graphics message.
vesk::String messageFromText(const vesk::String& text) {
    std::string s = text.toStdString();
    if (s.empty()) return vesk::String("");
    if (s.find("Errormessage:D3DERR_NOTAVAILABLE") != std::string::npos)
        return localized("med.ErrorLogfileHandler.D3dNotAvailable",
                         "The graphics adapter is currently not accessible. Please make sure that your drivers are "
                         "updated and no other software is using the graphics adapter.");
    // The encoder's and the plug-ins' helper processes refuse a connection from anyone but themselves.
    if (s.find(kPipeTakenText) != std::string::npos)
        return localized("med.ErrorLogfileHandler.PipeTaken",
                         "Another program took the connection meant for one of the program's helper processes, so "
                         "the work was stopped. Close programs you do not know and try again.");
    // The lower-cased copy serves this test alone, so "XML:" and "xml:" both pass. The positions
    // below are taken in s itself, because offsets in the converted copy need not match its bytes,
    // and there the tags must match in exact case.
    if (wxString::FromUTF8(s).Lower().Find("xml:") != wxNOT_FOUND) {
        size_t from = s.find("<error");
        if (from == std::string::npos) return vesk::String("");
        size_t to = s.find("</error>", from);
        if (to == std::string::npos) return vesk::String("");
        // The 8 is the length of "</error>", so the piece handed on includes its closing tag.
        return messageFromErrorXml(vesk::String::fromStdString(s.substr(from, to + 8 - from)));
    }
    return vesk::String("");
}

// Recognises a missing file only, and takes the first quoted value after the error name as its
// address. Any other error code, or a quote that is missing, gives an empty answer.
vesk::String messageFromErrorXml(const vesk::String& text) {
    std::string s = text.toStdString();
    if (s.find("<moviedisc:errorcode ") == std::string::npos) return vesk::String("");
    size_t name = s.find("FileNotFoundError");
    if (name == std::string::npos || name + 18 > s.size()) return vesk::String("");
    // "FileNotFoundError" has 17 letters, and the 18th character skipped is the quote that closes
    // it; otherwise that quote would be taken for an opening one. In code="FileNotFoundError"
    // uri="C:/a.mpg" the search therefore stops at the quote before C, and close - open - 1 gives
    // the 8 characters of C:/a.mpg.
    size_t open = s.find('"', name + 18);
    if (open == std::string::npos) return vesk::String("");
    size_t close = s.find('"', open + 1);
    if (close == std::string::npos) return vesk::String("");
    return fileNotFound(wxString::FromUTF8(s.substr(open + 1, close - open - 1)));
}

}  // namespace med::ErrorLogfileHandler
