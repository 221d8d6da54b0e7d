// Apart from the binding: the error family's header and the engine's header both name moviedisc::IError.
#include "med/MovieDiscHandler.h"
#include "standin/Errors.h"

namespace med {

void throwMovieDiscError(int32_t code, const wxString& text) { throw CMovieDiscError(code, text); }

}  // namespace med
