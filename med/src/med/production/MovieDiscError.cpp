/*
 * Raises a CMovieDiscError from a code and a text; the call does not return.
 */
#include "med/production/MovieDiscError.h"
#include "med/production/MovieDiscHandler.h"

namespace med {

void throwMovieDiscError(int32_t code, const wxString& text) { throw CMovieDiscError(code, text); }

}  // namespace med
