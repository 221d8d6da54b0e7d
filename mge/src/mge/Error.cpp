/*
 * Builds the error thrown by the graph builder code, keeping a code and a message and turning the
 * code into a fixed name, such as 1 into CouldNotBuildGraph, or into an empty string if unknown.
 */
#include "mge/Encoding.h"

namespace mge::moviedisc_kmf2 {

// A null message becomes empty text, since a std::string must not be constructed from null.
CError::CError(int code, const char* message) : m_code(code), m_message(message ? message : "") {}
CError::CError(int code, const vesk::String& message) : m_code(code), m_message(message.toStdString()) {}

const char* CError::getErrorString() const {
    switch (m_code) {
        case -1: return "NoError";
        case 0: return "CantCreateContext";
        case 1: return "CouldNotBuildGraph";
        case 2: return "MoviediscDllError";
        case 3: return "SlaveError";
        case 4: return "UnknownFormat";
        case 5: return "KMFGraphError";
        default: return "";
    }
}

}  // namespace mge::moviedisc_kmf2
