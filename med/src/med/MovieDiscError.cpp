/*
 * Raises an engine error code and its text as a CMovieDiscError.
 */
#include "med/MovieDiscError.h"
#include "med/MovieDiscHandler.h"

namespace med {

void throwMovieDiscError(int32_t code, const wxString& text) { throw CMovieDiscError(code, text); }

}  // namespace med
