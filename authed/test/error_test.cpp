// Every error family becomes one value with the designed texts.
#include <gtest/gtest.h>

#include "authed/data/Error.h"
#include "brm/filesystem/DiscCreator.h"
#include "mge/Encoding.h"
#include "moviedisc/handler/MovieDiscHandler.h"
#include "vesk/Exception.h"
#include "wxutil/EditorError.h"

using authed::data::CError;

namespace {

// Throws the value and converts it inside the handler, since fromCurrentException needs an
// exception in flight. The throw copies by the static type Thrown, so an object passed as a base
// reference would arrive as that base. The catch names no type, which leaves telling the families
// apart to CError.
template <class Thrown>
CError caught(const Thrown& thrown) {
    try {
        throw thrown;
    } catch (...) {
        return CError::fromCurrentException();
    }
}

// Gives null for the additional string, to show that a null text becomes an empty line.
class CPipelineError : public mge::IError {
public:
    const char* getErrorString() const override { return "graph failed"; }
    const char* getAdditionalErrorString() const override { return nullptr; }
    const char* getKmfLog() const override { return "log"; }
    int getErrorCode() const override { return -7; }
};

// An application error with a code and a string only, as in the designed example.
class CBareApplicationError : public med::IError {
public:
    // Nothing to free: the object is thrown by value and the language runtime ends its life.
    void destroy() override {}
    int32_t getCode() const override { return 3; }
    const char* getString() const override { return "no file"; }
    const char* getWhat() const override { return nullptr; }
    const char* getXML() const override { return nullptr; }
};

// A standard exception may return null from what(); building a string from it unchecked would
// crash.
class CNullWhat : public std::exception {
public:
    const char* what() const noexcept override { return nullptr; }
};

}  // namespace

TEST(Error, EveryFamilyInItsLayout) {
    const CError application = caught(CBareApplicationError());
    EXPECT_EQ(application.getSource(), "med::IError");
    // The layout is a line naming the getter, then a line with its value. The code gives
    // "e.getCode()" and "3"; the null getWhat() keeps its label and leaves the value line empty.
    EXPECT_EQ(application.getDescription(), "e.getCode()\n3\ne.getString()\nno file\ne.getWhat()\n\ne.getXML()\n\n");
    EXPECT_EQ(application.getExtra(), "");

    const CError pipeline = caught(CPipelineError());
    EXPECT_EQ(pipeline.getSource(), "mge::IError");
    EXPECT_EQ(pipeline.getDescription(),
              "e.getErrorCode()\n-7\ne.getErrorString()\ngraph failed\ne.getAdditionalErrorString()\n\n"
              "e.getKmfLog()\nlog\n");

    const CError encode = caught(brm::filesystem::CEncodeError(vesk::String("movie12")));
    EXPECT_EQ(encode.getSource(), "CEncodeError");
    EXPECT_EQ(encode.getDescription(), "encoding of infile \"movie12\" failed");
    EXPECT_EQ(encode.getExtra(), "movie12");
    // Met as a foundation error, it still carries the infile id.
    const CError asFoundation{static_cast<const vesk::CException&>(brm::filesystem::CEncodeError(vesk::String("m3")))};
    // The cast makes the constructor see a foundation error, so the source is the general name,
    // while the extra text still comes from the encode error's infile id.
    EXPECT_EQ(asFoundation.getSource(), "vesk::CError");
    EXPECT_EQ(asFoundation.getExtra(), "m3");

    const CError foundation = caught(vesk::CError(vesk::String("broken"), vesk::String("CFileError")));
    EXPECT_EQ(foundation.getSource(), "vesk::CError");
    EXPECT_EQ(foundation.getDescription(), "pErr->getType()\nCFileError\npErr->getText()\nbroken\n");
    EXPECT_EQ(foundation.getExtra(), "");
    // The base class CException is reported under the same source name as CError.
    EXPECT_EQ(caught(vesk::CException(vesk::String("x"), vesk::String("T"))).getSource(), "vesk::CError");

    // Made with a null first argument, the error reports code 0 and empty what and XML lines; its
    // own text appears under getString().
    const CError binding = caught(moviedisc::handler::CMovieDiscError(nullptr, vesk::String("no context")));
    EXPECT_EQ(binding.getSource(), "CMovieDiscError");
    EXPECT_EQ(binding.getDescription(), "e.getCode()\n0\ne.getWhat()\n\ne.getString()\nno context\ne.getXML()\n\n");

    // The byte e9 alone is not valid UTF-8 but is an e with acute accent in Latin-1. The expected
    // text holds the same letter as the UTF-8 pair c3 a9, so such text is neither dropped nor
    // emptied.
    const CError standard = caught(std::runtime_error("caf\xe9"));
    EXPECT_EQ(standard.getSource(), "std::exception");
    EXPECT_EQ(standard.getDescription(), wxString::FromUTF8("pErr->what()\ncaf\xc3\xa9\n"));
    const CError nullWhat = caught(CNullWhat());
    EXPECT_EQ(nullWhat.getSource(), "std::exception");
    // With a null what() even the label is left out, unlike the null strings of the other
    // families.
    EXPECT_EQ(nullWhat.getDescription(), "");

    // An int belongs to no family and carries no text, so just the source is filled.
    const CError unknown = caught(42);
    EXPECT_EQ(unknown.getSource(), "unknown exception");
    EXPECT_EQ(unknown.getDescription(), "");
    EXPECT_EQ(unknown.getExtra(), "");

    // Here code 3 brings its name, MissingPlugin, in the what line, where the bare error above
    // with the same code left it empty.
    EXPECT_EQ(caught(med::CError(3, "gone")).getDescription(),
              "e.getCode()\n3\ne.getString()\ngone\ne.getWhat()\nMissingPlugin\ne.getXML()\n\n");

    CError copy = application;
    EXPECT_EQ(copy.getDescription(), application.getDescription());
}

// No wx application is started: the conversions have to work without one.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
