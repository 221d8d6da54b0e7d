/*
 * Compares the win32 error helpers with the C library's own message text and with the exceptions
 * they raise. The system text is the measuring stick: it is fetched at run time, so no message
 * wording is written down here. The raising tests vary the code, the description and the subject,
 * then look at the type caught and at its text. The last test fixes the answers to the version
 * questions.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "vesk/Exception.h"
#include "vesk/URI.h"
#include "vesk/win32/Win32Error.h"

using namespace vesk;
using namespace vesk::win32;

namespace {
String systemText(int code) { return String::fromStdString(std::strerror(code)); }
}  // namespace

TEST(Win32ErrorText, IsTheSystemTextAndEmptyForUnknownCodes) {
    EXPECT_EQ(getWin32ErrorText(EACCES), systemText(EACCES));
    // The equality above would also hold for two empty texts, so the text has to be shown to
    // exist.
    EXPECT_FALSE(getWin32ErrorText(EACCES).isEmpty());
    EXPECT_TRUE(getWin32ErrorText(99999).isEmpty());
    EXPECT_TRUE(getWin32ErrorText(0xFFFFFFFFu).isEmpty());
}

TEST(RaiseWin32Error, OtherCodesRaiseErrorWithTheSystemTextInPlace) {
    struct Case {
        const char16_t* description;  // null: the null String
        std::string expected;
    };
    // Copied at once, because a later strerror call may overwrite the buffer it returns.
    const std::string denied = std::strerror(EACCES);
    const Case cases[] = {
        {u"Error creating thread (%ERRORDESC%).", "Error creating thread (" + denied + ")."},
        {u"%ERRORDESC% / %ERRORDESC%", denied + " / " + denied},
        {u"No placeholder", "No placeholder"},
        {nullptr, denied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const String description = c.description ? String(c.description) : String();
        try {
            raiseWin32Error(EACCES, description);
            FAIL() << "returned";
        } catch (const CFileNotFoundError&) {
            // C++ takes the first handler that matches, so this one has to stand before the CError
            // handler to catch a file error.
            FAIL() << "a file error for EACCES";
        } catch (const CError& e) {
            EXPECT_EQ(e.getText().toStdString(), c.expected);
            EXPECT_EQ(e.getType().toStdString(), "Error");
        }
    }
}

TEST(RaiseWin32Error, MissingFilesRaiseFileNotFoundForTheSubjectURI) {
    P<IURI> uri = uriFromPath(String(u"/no/such/file.txt"));
    // An exception built directly from the URI is the yardstick for a raise with a null
    // description.
    const String forUri = CFileNotFoundError(uri.get()).getText();
    for (uint32_t code : {uint32_t(ENOENT), uint32_t(ENOTDIR)}) {
        SCOPED_TRACE(code);
        try {
            raiseWin32Error(code, String(), uri.get());
            FAIL() << "returned";
        } catch (const CFileNotFoundError& e) {
            EXPECT_EQ(e.getText(), forUri);
            EXPECT_EQ(e.getType().toStdString(), "FileNotFoundError");
        }
        try {
            raiseWin32Error(code, String(u"Opening failed: %ERRORDESC%"), uri.get());
            FAIL() << "returned";
        } catch (const CFileNotFoundError& e) {
            const std::string text = e.getText().toStdString();
            EXPECT_NE(text.find("/no/such/file.txt"), std::string::npos) << text;
            EXPECT_NE(text.find("Opening failed: " + std::string(std::strerror(int(code)))), std::string::npos) << text;
            EXPECT_EQ(text.find("%ERRORDESC%"), std::string::npos) << text;
        }
    }
    // Without a URI subject the description alone makes the error.
    String notAUri(u"subject");
    try {
        raiseWin32Error(ENOENT, String(u"Gone"), notAUri.get());
        FAIL() << "returned";
    } catch (const CFileNotFoundError& e) {
        EXPECT_EQ(e.getText().toStdString(), "Gone");
    }
}

TEST(WindowsVersionTests, AnswerAsAModernNTSystem) {
    EXPECT_TRUE(isWindowsNT());
    // A -1 in either half of the first pair gives false, and the 4, 10 behind it doesn't rescue
    // the answer.
    EXPECT_FALSE(isWindowsVersionAtLeast(6, -1, 4, 10));
    EXPECT_FALSE(isWindowsVersionAtLeast(-1, 0, 4, 10));
    EXPECT_TRUE(isWindowsVersionAtLeast(5, 0, -1, -1));
    EXPECT_TRUE(isWindowsVersionAtLeast(6, 1, -1, -1));
    EXPECT_TRUE(isWindowsVersionAtLeast(10, 0, -1, -1));
    EXPECT_FALSE(isWindowsVersionAtLeast(10, 1, -1, -1));
    EXPECT_TRUE(isWindowsNTVersion(10, 0));
    // False for 6.0 although 10.0 holds, so this comparison is exact and not "at least".
    EXPECT_FALSE(isWindowsNTVersion(6, 0));
    EXPECT_FALSE(isWindowsNTVersion(-1, 0));
}
