/*
 * Turns the exception an encode ended with into the text the user is shown, and logs it on the
 * way. describeCurrentEncodeError sorts the exception by type inside the caller's catch block,
 * logs it with the helper for that family and asks for the family's message. A vesk exception
 * first goes through slaveFailureMessage, which takes the file concerned from slaveFailureOf and
 * the wording from slaveFailureText. An empty result tells the caller that there is no message to
 * show.
 */
#include <wx/string.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/ErrorLogfileHandler.h"
#include "med/services/Helpers.h"
#include "med/production/SlaveFailure.h"
#include "kmf2/common/KMFError.h"
#include "mge/Slave.h"

namespace med {

namespace {

// A family without words of its own for this error still tells what the error says.
wxString orOwnText(const vesk::String& message, const wxString& text) {
    // The family's message wins; when both texts are empty the empty message goes back, so no
    // sentence with nothing after its colon is shown.
    if (!message.isEmpty() || text.empty()) return toWx(message);
    wxString shown = localizeWx("med.CEncodeStatusDialog.encodingfailed", "The video could not be created: %ERROR%");
    shown.Replace("%ERROR%", text);
    return shown;
}

wxString utf8(const char* text) { return text ? wxString::FromUTF8(text) : wxString(); }

}  // namespace

// Gives the file to name and whether it was being written or read. An error that names no slave
// file but is a slave error counts as a write.
std::optional<SSlaveFailure> slaveFailureOf(const vesk::CException& error, const wxString& output) {
    kmf2::common::SSlaveFile file = kmf2::common::slaveFileOf(error);
    // The encoder's own slave writes the movie.
    if (!file.known() && !mge::slv::isSlvError(error)) return std::nullopt;
    SSlaveFailure failure;
    failure.writing = !file.known() || file.writing;
    // What the user chose, not the encoder's intermediate stream files.
    if (failure.writing) failure.file = output;
    // Reached for a file being read, or for a write with an empty output; the slave's own file is
    // named then.
    if (failure.file.empty() && file.known()) failure.file = uriTextToPath(wxString::FromUTF8(file.uri));
    // Without a name the sentence would have a gap, so the caller falls back on the family's
    // message.
    if (failure.file.empty()) return std::nullopt;
    return failure;
}

wxString slaveFailureText(wxString sentence, const SSlaveFailure& failure, const vesk::CException& error) {
    const wxString report = toWx(error.getText()).Trim().Trim(false);
    sentence.Replace("%FILENAME%", failure.file);
    // The reason goes with the sentence, in the user's words; the report below keeps the encoder's own.
    if (const wxString reason = systemReasonInReport(report); !reason.empty()) {
        // The reason goes before the first blank line: "... could not be written." plus "\n\nWhat
        // the encoder reported:" becomes "... could not be written. <reason>\n\nWhat ...".
        const int reportStart = sentence.Find("\n\n");
        if (reportStart == wxNOT_FOUND)
            sentence += "\n\n" + reason;
        else
            sentence = sentence.Left(reportStart) + " " + reason + sentence.Mid(reportStart);
    }
    // The report goes in last, so blank lines or placeholders inside it cannot disturb the search
    // and the replacement above.
    sentence.Replace("%ERROR%", report);
    return sentence;
}

wxString slaveFailureMessage(const vesk::CException& error, const wxString& output) {
    const std::optional<SSlaveFailure> failure = slaveFailureOf(error, output);
    if (!failure) return wxString();
    // No fault of the file: another program took a helper's connection.
    if (toWx(error.getText()).Contains(ErrorLogfileHandler::kPipeTakenText)) {
        wxString text = localizeWx("med.CEncodeStatusDialog.pipetaken",
                                   "The video \"%FILENAME%\" could not be created: another program took the "
                                   "connection meant for one of the program's helper processes, so the work was "
                                   "stopped. Close programs you do not know and try again.");
        text.Replace("%FILENAME%", failure->file);
        return text;
    }
    return slaveFailureText(failure->writing ? localizeWx("med.CEncodeStatusDialog.writefailed",
                                                          "The video could not be created: the file \"%FILENAME%\" "
                                                          "could not be written.\n\nWhat the encoder reported:\n%ERROR%")
                                             : localizeWx("med.CEncodeStatusDialog.readfailed",
                                                          "The video could not be created: the file \"%FILENAME%\" "
                                                          "could not be read.\n\nWhat the decoder reported:\n%ERROR%"),
                            *failure, error);
}

wxString describeCurrentEncodeError(const wxString& output) {
    namespace H = ErrorLogfileHandler;
    try {
        // Rethrows the exception being handled, so this must be called from within a catch block;
        // with none active the program would terminate. The handlers are tried from top to bottom,
        // so a derived type has to stand before its base.
        throw;
    } catch (const CMovieDiscError& e) {
        H::logMovieDiscError(e);
        return orOwnText(H::messageForMovieDiscError(&e), utf8(e.getString()));
    } catch (moviedisc::IError& e) {
        H::logMovieDiscIError(e);
        return orOwnText(H::messageForMovieDiscIError(&e), utf8(e.getString()));
    } catch (const IError& e) {
        H::logMedError(e);
        return orOwnText(H::messageForMedError(&e), utf8(e.getString()));
    } catch (const brm::filesystem::CEncodeError& e) {
        H::logBrmEncodeError(e);
        return orOwnText(H::messageFromText(e.getText()), toWx(e.getText()));
    } catch (const brm::filesystem::CError& e) {
        H::logBrmError(e);
        return orOwnText(H::messageFromText(e.getText()), toWx(e.getText()));
    } catch (const vesk::CException& e) {
        H::logVeskError(e);
        // An empty text means the error is not about a slave's file, and the vesk family's message
        // is used.
        if (const wxString slave = slaveFailureMessage(e, output); !slave.empty()) return slave;
        return orOwnText(H::messageForVeskError(&e), toWx(e.getText()).Trim().Trim(false));
    } catch (const std::exception& e) {
        H::logStdException(e);
        return orOwnText(H::messageForStdException(&e), utf8(e.what()));
    } catch (...) {
        if (auto app = vesk::getGlobal<CDivadAvidavApp>()) app->log("WARNING: unknown exception");
        return wxString();
    }
}

}  // namespace med
