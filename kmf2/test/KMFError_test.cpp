// The media client's error and its trace output.
#include <filesystem>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "kmf2/common/KMFError.h"

using kmf2::common::CKMFError;

namespace {

// What the code run in between writes to the trace sink (stderr while FRAMELOOM_TRACE is set).
template <class Body>
std::string traced(Body body) {
    // mkstemp writes the unique name over the X's, so path needs to be a string it can change; the
    // same name is used later to read and remove the file.
    std::string path = (std::filesystem::temp_directory_path() / "kmf2_trace_XXXXXX").string();
    const int file = ::mkstemp(path.data());
    // Keeps the real stderr under another number, so that it can be put back after body has run.
    const int saved = ::dup(STDERR_FILENO);
    ::setenv("FRAMELOOM_TRACE", "1", 1);
    ::dup2(file, STDERR_FILENO);
    body();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    ::unsetenv("FRAMELOOM_TRACE");
    // Opened anew by name, because the first descriptor's position is at the end of what was
    // written.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    ::unlink(path.c_str());
    return text.str();
}

}  // namespace

TEST(KMFError, ANewErrorTracesItsMessageOnceAndCopiesTraceNothing) {
    EXPECT_EQ(traced([] { CKMFError error(vesk::String(u"could not load plugin: x")); }), "could not load plugin: x\n");
    // Made outside traced, so its own message does not count against the copies below.
    CKMFError original(vesk::String(u"abc"));
    EXPECT_EQ(traced([&] {
                  CKMFError copy(original);
                  vesk::P<vesk::CException> clone = original.clone();
                  // clone returns the base type, and the cast shows that the copy is still a
                  // CKMFError underneath.
                  EXPECT_NE(dynamic_cast<CKMFError*>(clone.get()), nullptr);
                  EXPECT_EQ(clone->getText(), vesk::String("abc"));
                  EXPECT_EQ(copy.getText(), vesk::String("abc"));
              }),
              "");
    try {
        throw CKMFError(vesk::String(u"boom"));
    } catch (const vesk::CException& e) {
        EXPECT_EQ(e.getType(), vesk::String("CKMFError"));
        EXPECT_STREQ(e.what(), "boom");
    }
}

TEST(KMFError, MessagesFillTheirPlaceholdersInOrder) {
    using kmf2::common::formatMessage;
    // A "%s" inside an argument is plain text and is not filled in turn. Below, a placeholder
    // without an argument becomes empty and a surplus argument is dropped.
    EXPECT_EQ(formatMessage("a %s b %s", {vesk::String("1"), vesk::String("%s")}).toStdString(), "a 1 b %s");
    EXPECT_EQ(formatMessage("%s%s!", {vesk::String("x")}).toStdString(), "x!");
    EXPECT_EQ(formatMessage("none", {vesk::String("x")}).toStdString(), "none");
}
