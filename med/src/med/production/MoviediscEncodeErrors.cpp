// Apart from the disc production dialog: the error families' header names classes that the disc
// builders' headers name as well.
#include <wx/string.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/ErrorLogfileHandler.h"
#include "med/services/Helpers.h"
#include "med/production/SlaveFailure.h"
#include "kmf2/common/KMFError.h"

namespace med {

class CMoviediscEncodeStatusDialog;

namespace {

const char* orEmpty(const char* text) { return text ? text : ""; }

vesk::CError withXml(const char* what, const char* text, const char* xml, const char* type) {
    return vesk::CError(vesk::String::fromStdString(std::string(orEmpty(what)) + "\nText: " + orEmpty(text) +
                                                    "\nXml: " + orEmpty(xml) + "\n"),
                        vesk::String(type));
}

// The error handed to the dialog is a plain copy: a slave's file goes along in its text, as it does when a
// slave's report leaves its process.
vesk::CError plainCopy(const vesk::CException& error) {
    vesk::String text = error.getText();
    const kmf2::common::SSlaveFile file = kmf2::common::slaveFileOf(error);
    if (file.known() && !kmf2::common::findSlaveFile(text.toStdString()).known())
        text = text + vesk::String(u"\n") + vesk::String::fromStdString(kmf2::common::slaveFileLine(file));
    return vesk::CError(text, error.getType());
}

}  // namespace

vesk::CError describeDiscCreatorError() {
    try {
        throw;
    } catch (const CMovieDiscError& e) {
        return withXml(e.getWhat(), e.getString(), e.getXML(), "CMovieDiscError");
    } catch (moviedisc::IError& e) {  // the engine's getters are not const
        return withXml(e.getWhat(), e.getString(), e.getXML(), "moviedisc::IError");
    } catch (const IError& e) {
        return withXml(e.getWhat(), e.getString(), e.getXML(), "med::IError");
    } catch (const mge::IError& e) {
        return vesk::CError(vesk::String::fromStdString(std::string(orEmpty(e.getErrorString())) + "\nText: " +
                                                        orEmpty(e.getAdditionalErrorString()) + "\n"),
                            vesk::String("mge::IError"));
    } catch (const brm::filesystem::CError& e) {
        return vesk::CError(vesk::String("brm::filesystem::CError\nType: ") + e.getType() + vesk::String("\nText: ") +
                                e.getText() + vesk::String("\n"),
                            vesk::String("brm::filesystem::CError"));
    } catch (const vesk::CException& e) {
        return plainCopy(e);
    } catch (...) {
        return vesk::CError(vesk::String("unknown error in encoding thread"));
    }
}

wxString messageForDiscProductionError(const vesk::CException& error, const wxString& folder) {
    namespace H = ErrorLogfileHandler;
    H::logVeskError(error);
    // A slave's failure names its file first: the disc folder for anything written, as the user chose it.
    if (const std::optional<SSlaveFailure> failure = slaveFailureOf(error, folder))
        return slaveFailureText(
            failure->writing ? localizeWx("med.CMoviediscEncodeStatusDialog.writefailed",
                                          "The disc could not be created: the disc folder \"%FILENAME%\" could not "
                                          "be written.\n\nWhat the encoder reported:\n%ERROR%")
                             : localizeWx("med.CMoviediscEncodeStatusDialog.readfailed",
                                          "The disc could not be created: the file \"%FILENAME%\" could not be "
                                          "read.\n\nWhat the decoder reported:\n%ERROR%"),
            *failure, error);
    const wxString message = toWx(H::messageForVeskError(&error));
    if (!message.empty()) return message;
    // The family has no words for it: the user still learns what went wrong.
    const wxString text = toWx(error.getText()).Trim().Trim(false);
    if (text.empty()) return wxString();
    wxString shown =
        localizeWx("med.CMoviediscEncodeStatusDialog.productionfailed", "The disc could not be created: %ERROR%");
    shown.Replace("%ERROR%", text);
    return shown;
}

}  // namespace med
