// Apart from the status dialog: the error families' header and the encoding pipeline's header both name
// the engine's error classes.
#include <wx/string.h>

#include "med/DivadAvidavApp.h"
#include "med/ErrorLogfileHandler.h"
#include "med/Helpers.h"

namespace med {

// Call it only inside a catch block: the bare throw raises the exception in flight again so its
// type can be told, and with none in flight it ends the program through std::terminate.
wxString describeCurrentEncodeError() {
    namespace H = ErrorLogfileHandler;
    try {
        throw;
    } catch (const CMovieDiscError& e) {
        // The first matching handler wins, so a class must stay above any of its bases listed
        // here.
        H::logMovieDiscError(e);
        return toWx(H::messageForMovieDiscError(&e));
    } catch (const moviedisc::IError& e) {
        H::logMovieDiscIError(e);
        return toWx(H::messageForMovieDiscIError(&e));
    } catch (const IError& e) {
        H::logMedError(e);
        return toWx(H::messageForMedError(&e));
    } catch (const brm::filesystem::CEncodeError& e) {
        H::logBrmEncodeError(e);
        return toWx(H::messageFromText(vesk::String::fromStdString(e.getText())));
    } catch (const brm::filesystem::CError& e) {
        H::logBrmError(e);
        return toWx(H::messageFromText(vesk::String::fromStdString(e.getText())));
    } catch (const vesk::CException& e) {
        H::logVeskError(e);
        return toWx(H::messageForVeskError(&e));
    } catch (const std::exception& e) {
        H::logStdException(e);
        return toWx(H::messageForStdException(&e));
    } catch (...) {
        // Nothing can be read from such an exception, so the text comes back empty; the log line
        // needs the application object.
        if (auto app = vesk::getGlobal<CDivadAvidavApp>()) app->log("WARNING: unknown exception");
        return wxString();
    }
}

}  // namespace med
