// The disc engine binding's error: the editor's error fields and the engine's own error, when one came.
#pragma once

#include <cstdint>

#include "quillmere/MovieDisc.h"
#include "wxutil/EditorError.h"

namespace med {

class CMovieDiscError : public CError {
public:
    // The engine's error is not counted here: the thrower keeps it alive while the error travels.
    CMovieDiscError(int32_t kind, const wxString& text, moviedisc::IError* included = nullptr)
        : CError(kind, text), m_included(included) {}
    moviedisc::IError* getError() const { return m_included; }

private:
    moviedisc::IError* m_included;
};

}  // namespace med
