// The binding over the real engine and over a test engine that lacks most entry points.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "moviedisc/handler/MovieDiscHandler.h"

using moviedisc::handler::CMovieDiscError;
using moviedisc::handler::CMovieDiscHandler;
using vesk::P;

namespace {

std::string textOf(const vesk::CException& e) { return e.getText().toStdString(); }

// The name is given without prefix and ending; the missing-library test shows how a name becomes a
// file name.
P<CMovieDiscHandler> testEngine() { return adopt(new CMovieDiscHandler(vesk::String(u"moviedisc_test_engine"))); }

}  // namespace

TEST(HandlerTest, MissingLibraryRaisesCouldNotLoad) {
    try {
        // The constructor itself loads the library, so it has to throw here and FAIL is reached
        // only if it doesn't.
        CMovieDiscHandler handler(vesk::String(u"no_such_engine"));
        FAIL() << "made without a library";
    } catch (const vesk::CError& e) {
        const std::string text = textOf(e);
        EXPECT_EQ(text.rfind("Could not load ", 0), 0u) << text;
        // no_such_engine has become libno_such_engine.so. Just the start of the text and this name
        // are fixed, whatever else the message says.
        EXPECT_NE(text.find("libno_such_engine.so"), std::string::npos) << text;
    }
}

TEST(HandlerTest, MissingEntryPointsRaiseOrDefault) {
    P<CMovieDiscHandler> handler = testEngine();
    // This missing entry point raises nothing: the default has all 64 bits set. The calls below
    // must raise instead.
    EXPECT_EQ(handler->getAllowedEncoderCodecs(), ~uint64_t(0));
    const struct {
        const char* name;
        // Lambdas without captures convert to plain function pointers, which is why the handler is
        // passed as an argument.
        void (*call)(CMovieDiscHandler*);
    } cases[] = {
        {"MovieDisc_getCurrentGraphicsAdapter", [](CMovieDiscHandler* h) { h->getCurrentGraphicsAdapter(); }},
        {"MovieDisc_setFocusWindow", [](CMovieDiscHandler* h) { h->setFocusWindow(nullptr); }},
        {"MovieDisc_getTempSpaceBytesNeeded", [](CMovieDiscHandler* h) { h->getTempSpaceBytesNeeded(false, 1.0, 0); }},
        {"MovieDisc_encode",
         [](CMovieDiscHandler* h) { h->encode("", "", "", "", "", "", "", 0, nullptr, nullptr, nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The null pointers and empty texts are harmless fillers, as there is no function in
            // the engine to receive them.
            c.call(handler.get());
            ADD_FAILURE() << "no error";
        } catch (const vesk::CError& e) {
            EXPECT_EQ(textOf(e), std::string("Could not find function in dll: Functionname: ") + c.name);
        }
    }
}

TEST(HandlerTest, EngineFailuresWithoutTextsReadAsEmpty) {
    P<CMovieDiscHandler> handler = testEngine();
    EXPECT_FALSE(handler->createMessage(1));  // null, and no error raised
    try {
        // The test engine returns a null context, so the binding asks for the last error and gets
        // a CSilentError whose texts are null.
        handler->createContext(0);
        FAIL() << "no error";
    } catch (const CMovieDiscError& e) {
        EXPECT_TRUE(e.getEngineError());
        // The engine's null text arrives as a string that is not null, while getWhat passes the
        // null on.
        EXPECT_FALSE(e.getString().isNull());
        EXPECT_EQ(e.getWhat(), nullptr);
        EXPECT_EQ(e.getCode(), 0);
        // Copies share one engine object; the last copy releases it.
        CMovieDiscError copy = e;
        // CSilentError deletes itself at its first release, so if both copies released it, it
        // would be freed twice.
        EXPECT_EQ(copy.getEngineError(), e.getEngineError());
    }
}

TEST(HandlerTest, RealEngineAnswersThroughTheBinding) {
    P<CMovieDiscHandler> handler(adopt(new CMovieDiscHandler()));
    P<moviedisc::IContext> context = handler->createContext(0);
    ASSERT_TRUE(context);
    EXPECT_TRUE(context->registerInfile("m1", "<infile/>"));
    EXPECT_NE(std::strstr(context->getText(), "<![CDATA[<infile/>]]>"), nullptr);
    EXPECT_TRUE(handler->createMessage(1));
    EXPECT_EQ(handler->getCurrentGraphicsAdapter(), 0);
    // Any address will do as a window here; the test only compares the pointer that comes back.
    int marker = 0;
    handler->setFocusWindow(&marker);
    EXPECT_EQ(handler->getFocusWindow(), &marker);

    EXPECT_GT(handler->getTempSpaceBytesNeeded(true, 60.0, 0), 0);
    // Failures come back as null or 0 with the engine's text behind them.
    moviedisc::VideoRecord record{};
    record.infile = "<nofile/>";
    moviedisc::DataBlock block{};
    EXPECT_FALSE(handler->getAnimationDataExtractor(&block, &record));
    // The engine's own text, the name of the call that failed, wins over the fallback. Ask for it
    // before another engine call can replace it.
    EXPECT_STREQ(handler->makeError(vesk::String(u"fallback")).getWhat(), "MovieDisc_getAnimationDataExtractor");
    // A description is prepared once and comes back with its source.
    record.infile = "<infile/>";
    // Only the infile text differs from the failed call, so that text alone decided the outcome.
    moviedisc::handler::EngineRef<moviedisc::IDataExtractor> extractor = handler->getAnimationDataExtractor(&block, &record);
    ASSERT_TRUE(extractor);
    EXPECT_EQ(extractor->getAudioSource(), nullptr);

    // Version 0 is accepted above; an unsupported one raises an error and doesn't return null.
    EXPECT_THROW(handler->createContext(5), CMovieDiscError);
}
