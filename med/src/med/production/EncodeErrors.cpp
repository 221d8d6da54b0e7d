#include <wx/string.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/ErrorLogfileHandler.h"
#include "med/services/Helpers.h"

namespace med {

namespace {

// A family without words of its own for this error still tells what the error says.
wxString orOwnText(const vesk::String& message, const wxString& text) {
    if (!message.isEmpty() || text.empty()) return toWx(message);
    wxString shown = localizeWx("med.CEncodeStatusDialog.encodingfailed", "The video could not be created: %ERROR%");
    shown.Replace("%ERROR%", text);
    return shown;
}

wxString utf8(const char* text) { return text ? wxString::FromUTF8(text) : wxString(); }

}  // namespace

wxString describeCurrentEncodeError() {
    namespace H = ErrorLogfileHandler;
    try {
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
