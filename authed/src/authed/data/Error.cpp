/*
 * Turns the exceptions of several libraries into one value with a source, a description and an
 * extra text. Most constructors fill the description through CLines as pairs of lines, the
 * getter's name and then its value, while the encode error's brings its own type and text.
 * fromCurrentException rethrows the exception in flight and lets the order of its catch clauses
 * pick the constructor.
 */
#include "authed/data/Error.h"

#include "brm/filesystem/DiscCreator.h"
#include "mge/Encoding.h"
#include "moviedisc/handler/MovieDiscHandler.h"
#include "vesk/Exception.h"
#include "wxutil/EditorError.h"
#include "wxutil/EditorTexts.h"

namespace authed::data {

namespace {

// A null pointer becomes an empty string, so the getters' results can be passed in unchecked.
wxString text(const char* p) { return p ? wxString::FromUTF8(p) : wxString(); }
wxString number(int n) { return wxString::Format("%d", n); }

// Collects labelled values. A code of 5 adds "e.getCode()" and "5" on lines of their own; an empty
// value still leaves its blank line, so the pairs stay aligned.
class CLines {
public:
    CLines& add(const char* label, const wxString& value) {
        m_text << label << "\n" << value << "\n";
        return *this;
    }
    const wxString& get() const { return m_text; }

private:
    wxString m_text;
};

}  // namespace

CError::CError(const wxString& source) : m_source(source) {}

CError::CError(const moviedisc::handler::CMovieDiscError& e) : m_source("CMovieDiscError") {
    CLines lines;
    lines.add("e.getCode()", number(e.getCode()))
        .add("e.getWhat()", text(e.getWhat()))
        .add("e.getString()", med::toWx(e.getString()))
        .add("e.getXML()", text(e.getXML()));
    m_description = lines.get();
    // The engine error is optional. When there is one, its values follow the outer error's under a
    // heading line.
    if (moviedisc::IError* included = e.getEngineError()) {
        CLines more;
        m_description << "CMovieDiscError included moviedisc::IError" << "\n";
        more.add("pError->getCode()", number(included->getCode()))
            .add("pError->getString()", text(included->getString()))
            .add("pError->getWhat()", text(included->getWhat()))
            .add("pError->getAdditionalCode()", number(included->getAdditionalCode()))
            .add("pError->getXML()", text(included->getXML()));
        m_description << more.get();
    }
}

CError::CError(const moviedisc::IError& error) : m_source("moviedisc::IError") {
    // The getters are called through a non-const reference; nothing on the error is set here.
    moviedisc::IError& e = const_cast<moviedisc::IError&>(error);
    CLines lines;
    lines.add("e.getCode()", number(e.getCode()))
        .add("e.getString()", text(e.getString()))
        .add("e.getWhat()", text(e.getWhat()))
        .add("e.getAdditionalCode()", number(e.getAdditionalCode()))
        .add("e.getXML()", text(e.getXML()));
    m_description = lines.get();
}

CError::CError(const med::IError& e) : m_source("med::IError") {
    CLines lines;
    lines.add("e.getCode()", number(e.getCode()))
        .add("e.getString()", text(e.getString()))
        .add("e.getWhat()", text(e.getWhat()))
        .add("e.getXML()", text(e.getXML()));
    m_description = lines.get();
}

CError::CError(const mge::IError& e) : m_source("mge::IError") {
    CLines lines;
    lines.add("e.getErrorCode()", number(e.getErrorCode()))
        .add("e.getErrorString()", text(e.getErrorString()))
        .add("e.getAdditionalErrorString()", text(e.getAdditionalErrorString()))
        .add("e.getKmfLog()", text(e.getKmfLog()));
    m_description = lines.get();
}

// Here the source is the error's own type instead of a fixed name, the description is the bare
// text without labels, and the extra text holds the infile id.
CError::CError(const brm::filesystem::CEncodeError& e)
    : m_source(med::toWx(e.getType())), m_description(med::toWx(e.getText())), m_extra(med::toWx(e.getInfileId())) {}

CError::CError(const vesk::CException& e) : m_source("vesk::CError") {
    // An encode error can also arrive as its base type, and its infile id is kept in that case
    // too.
    if (const auto* encode = dynamic_cast<const brm::filesystem::CEncodeError*>(&e)) m_extra = med::toWx(encode->getInfileId());
    CLines lines;
    lines.add("pErr->getType()", med::toWx(e.getType())).add("pErr->getText()", med::toWx(e.getText()));
    m_description = lines.get();
}

CError::CError(const std::exception& e) : m_source("std::exception") {
    // Latin-1 gives every byte a character, so a message in an unknown encoding still converts. A
    // null message leaves the description empty.
    if (const char* what = e.what()) m_description << "pErr->what()" << "\n" << wxString(what, wxConvISO8859_1) << "\n";
}

CError CError::fromCurrentException() {
    try {
        // Rethrowing with no exception being handled ends the program through std::terminate,
        // hence the need to call this inside a catch.
        throw;
    } catch (const moviedisc::handler::CMovieDiscError& e) {
        return CError(e);
    } catch (const moviedisc::IError& e) {
        return CError(e);
    } catch (const med::IError& e) {
        return CError(e);
    } catch (const mge::IError& e) {
        return CError(e);
    } catch (const brm::filesystem::CEncodeError& e) {
        // Stands before the vesk::CException clause, which would otherwise take encode errors
        // first and lose their own source and plain description.
        return CError(e);
    } catch (const vesk::CException& e) {
        return CError(e);
    } catch (const std::exception& e) {
        return CError(e);
    } catch (...) {
        // Reached by thrown values outside all these families, such as an int; only the source is
        // filled.
        return CError(wxString("unknown exception"));
    }
}

}  // namespace authed::data
