/*
 * Keeps one error record per calling thread and hands out copies of it as engine objects.
 * setLastError fills the record and builds its XML, clearLastError resets it, and copyLastError
 * wraps a snapshot, so later errors do not change an object already given out.
 */
#include "LastError.h"

#include "EngineObject.h"

namespace quillmere {

namespace {

thread_local ErrorRecord t_lastError;

class CError final : public CountedObject<moviedisc::IError> {
public:
    explicit CError(ErrorRecord record) : m_record(std::move(record)) {}
    int32_t getCode() override { return m_record.code; }
    const char* getString() override { return m_record.text.c_str(); }
    const char* getWhat() override { return m_record.what.c_str(); }
    int32_t getAdditionalCode() override { return 0; }
    const char* getXML() override { return m_record.xml.c_str(); }

private:
    ErrorRecord m_record;
};

}  // namespace

// Apostrophes pass unchanged, so escaped attribute values must stand in double quotes.
std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

void setLastError(int32_t code, const std::string& text, const std::string& what) {
    try {
        t_lastError.code = code;
        t_lastError.text = text;
        t_lastError.what = what;
        t_lastError.xml = "<error code=\"" + std::to_string(code) + "\" what=\"" + xmlEscaped(what) + "\">" +
                          xmlEscaped(text) + "</error>";
    } catch (...) {
        // Out of memory while describing a failure: keep the code at least.
        t_lastError.code = code;
    }
}

void clearLastError() { t_lastError = ErrorRecord(); }

moviedisc::IError* copyLastError() {
    try {
        // The count starts at one, so the caller owns this reference and must release it; null
        // means the copy failed.
        return new CError(t_lastError);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace quillmere
