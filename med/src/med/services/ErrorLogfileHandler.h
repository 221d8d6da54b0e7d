// Per error family one logger (the error in full into the log) and one message function (the user's
// text, empty when the family's cases do not apply and the caller shows its own general message).
#pragma once

#include <exception>

#include "brm/filesystem/DiscCreator.h"
#include "med/services/MovieDiscError.h"
#include "mge/Encoding.h"
#include "quillmere/MovieDisc.h"
#include "vesk/Exception.h"
#include "vesk/String.h"
#include "wxutil/EditorError.h"

namespace med::ErrorLogfileHandler {

void logVeskError(const vesk::CException& error);
void logBrmError(const brm::filesystem::CError& error);
void logBrmEncodeError(const brm::filesystem::CEncodeError& error);
void logMedError(const IError& error);
void logMovieDiscError(const CMovieDiscError& error);
// The engine's error objects answer only through non-const calls.
void logMovieDiscIError(moviedisc::IError& error);
void logMgeError(const mge::IError& error);
void logStdException(const std::exception& error);

vesk::String messageForVeskError(const vesk::CException* error);
vesk::String messageForMovieDiscError(const CMovieDiscError* error);
vesk::String messageForMedError(const IError* error);
vesk::String messageForMovieDiscIError(moviedisc::IError* error);
vesk::String messageForMgeError(const mge::IError* error);
vesk::String messageForStdException(const std::exception* error);
vesk::String messageFromText(const vesk::String& text);
// What a helper process's pipe says when another process connected in the helper's place.
inline constexpr const char* kPipeTakenText = "the pipe's peer is not the slave that was started";
vesk::String messageFromErrorXml(const vesk::String& text);

}  // namespace med::ErrorLogfileHandler
