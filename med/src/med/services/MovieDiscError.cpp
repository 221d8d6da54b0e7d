/*
 * Throws the disc error without an engine error attached.
 */
#include "med/services/MovieDiscError.h"
#include "med/services/MovieDiscHandler.h"

namespace med {

void throwMovieDiscError(int32_t code, const wxString& text) { throw CMovieDiscError(code, text); }

}  // namespace med
