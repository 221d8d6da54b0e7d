// Apart from the disc production dialog: the error families' header names classes that the disc
// builders' headers name as well.
#include <wx/string.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/ErrorLogfileHandler.h"
#include "med/services/Helpers.h"

namespace med {

class CMoviediscEncodeStatusDialog;

namespace {

const char* orEmpty(const char* text) { return text ? text : ""; }

vesk::CError withXml(const char* what, const char* text, const char* xml, const char* type) {
    return vesk::CError(vesk::String::fromStdString(std::string(orEmpty(what)) + "\nText: " + orEmpty(text) +
                                                    "\nXml: " + orEmpty(xml) + "\n"),
                        vesk::String(type));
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
    } catch (const vesk::CError& e) {
        return e;
    } catch (const vesk::CException& e) {
        return vesk::CError(e.getText(), e.getType());
    } catch (...) {
        return vesk::CError(vesk::String("unknown error in encoding thread"));
    }
}

wxString messageForDiscProductionError(const vesk::CException& error) {
    namespace H = ErrorLogfileHandler;
    H::logVeskError(error);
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
