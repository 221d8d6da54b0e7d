/*
 * Builds error values and maps their numeric codes to fixed names. Both constructors take the what
 * text from kindName, so it matches the code from the start; m_xml stays empty, which getXML
 * reports as null.
 */
#include "wxutil/EditorError.h"

namespace med {

CError::CError() : m_code(kUnknown), m_what(kindName(kUnknown)) {}

CError::CError(int32_t kind, const wxString& text)
    : m_code(kind), m_message(text.utf8_string()), m_what(kindName(kind)) {}

const char* CError::kindName(int32_t kind) {
    switch (kind) {
        case 0: return "FileNotFoundError";
        case 1: return "DivadAvidav_KMFError";
        case 2: return "InternalError";
        case 3: return "MissingPlugin";
        case 4: return "MissingResource";
        case 5: return "AnimationMissing";
        case 6: return "AnimationError";
        case 7: return "XMLError";
        case 8: return "FileNotReadable";
        case 11: return "FreeImageError";
        case 12: return "ProjectXmlError";
        case 18: return "AnvilError";
        case 19: return "CouldNotCreateDirectory";
        // Codes 9 and 16 have enumerators but no case, so CError(9, text) keeps code 9 and reads
        // "unknown", as -1 does.
        default: return "unknown";
    }
}

}  // namespace med
