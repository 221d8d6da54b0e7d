#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "vesk/Exception.h"
#include "vesk/String.h"

using namespace vesk;

namespace {

class CSample : public CObject {
public:
    String toString() const override { return String(u"sample"); }
};

class ISampleInterface : public virtual IBase {};

struct ErrorCase {
    const char* label;
    std::function<void()> raise;
    const char* type;
    const char* text;
};

std::string typeOf(const CException& e) { return e.getType().toStdString(); }
std::string textOf(const CException& e) { return e.getText().toStdString(); }

}  // namespace

TEST(Errors, TypeNamesAndTexts) {
    CURI file(String(u"file:///home/u/a%20b.txt"));
    CURI web(String(u"http://example.org/x"));
    P<CSample> sample = create<CSample>();
    const ErrorCase cases[] = {
        {"exception keeps both", [] { throw CException(String(u"t"), String(u"n")); }, "n", "t"},
        {"null error", [] { throw CError(); }, "Error", "Unspecified error"},
        {"empty error text stays", [] { throw CError(String(u""), String()); }, "Error", ""},
        {"object error, no text", [&] { throw CObjectError(sample.get(), nullptr); }, "Object error", "object: sample"},
        {"object error, placeholder", [&] { throw CObjectError(sample.get(), nullptr, String(u"bad %OBJECTDESC%!")); },
         "Object error", "bad object: sample!"},
        {"object error, nothing known", [] { throw CObjectError(nullptr, nullptr); }, "Object error", "unknown object"},
        {"invalid arg, all empty", [] { throw CInvalidArgError(String(u""), String(u"")); }, "Object error",
         "An invalid argument was passed to method 'unspecified method' of '': unspecified argument"},
        {"invalid arg", [&] { throw CInvalidArgError(String(u"width"), String(u"resize"), sample.get()); },
         "Object error", "An invalid argument was passed to method 'resize' of 'object: sample': width"},
        {"invalid state", [&] { throw CInvalidObjectStateError(String(u"closed"), sample.get()); }, "Object error",
         "The object is in an invalid state (object: sample): closed."},
        {"end of enum", [] { throw CEndOfEnumError(); }, "Object error",
         "The object is in an invalid state (): end of enumeration already reached."},
        {"not implemented", [] { throw CMethodNotImplementedError(String(u"")); }, "Object error",
         "Method not implemented (): unspecified method."},
        {"not implemented, named", [] { throw CMethodNotImplementedError(String(u"seek")); }, "Object error",
         "Method not implemented (): seek."},
        {"parse", [] { throw CParseError(String(u"bad number")); }, "Parse error", "bad number"},
        {"json", [] { throw CJsonParserError(String(u"x")); }, "JSONParser Error", "x"},
        {"volume id", [] { throw CInvalidVolumeIDError(String(u"zz:1")); }, "Invalid Volume ID Error",
         "Invalid volume id: zz:1"},
        {"uri error, no uri", [] { throw CURIError(String(u"at %URI%")); }, "Error", "at <uri unknown>"},
        {"uri error, uri", [&] { throw CURIError(String(u"at %URI%"), &web); }, "Error", "at http://example.org/x"},
        {"uri error, null text", [&] { throw CURIError(String(), &web); }, "Error", "Unspecified error"},
        {"stream closed", [] { throw CStreamClosedError(); }, "Error", "The stream has been closed."},
        {"end of stream", [] { throw CEndOfStreamError(); }, "Error", "Unexpected end of data stream."},
        {"end of stream, uri", [&] { throw CEndOfStreamError(&web); }, "Error",
         "Unexpected end of data stream (uri: 'http://example.org/x')."},
        {"uri type", [&] { throw CURITypeNotSupportedError(&web); }, "Error",
         "This type of URI ('http://example.org/x') is not supported."},
        {"uri type, general", [] { throw CURITypeNotSupportedError(); }, "Error", "This type URI is not supported."},
        {"file error", [&] { throw CFileError(String(u"broken %URI%"), &file); }, "FileError",
         "broken file:///home/u/a%20b.txt"},
        {"not found, file uri", [&] { throw CFileNotFoundError(&file); }, "FileNotFoundError",
         "The file '/home/u/a b.txt' was not found."},
        {"not found, other uri", [&] { throw CFileNotFoundError(&web); }, "FileNotFoundError",
         "The file 'http://example.org/x' was not found."},
        {"not found, detail", [&] { throw CFileNotFoundError(&file, String(u"(gone)")); }, "FileNotFoundError",
         "The file '/home/u/a b.txt' was not found. (gone)"},
        {"not found, text", [] { throw CFileNotFoundError(String(u"no %URI%")); }, "FileNotFoundError",
         "no <uri unknown>"},
        {"not found, general", [] { throw CFileNotFoundError(); }, "FileNotFoundError", "The file was not found."},
        {"access denied", [&] { throw CFileAccessDeniedError(&file); }, "FileAccessDeniedError",
         "The access of the file '/home/u/a b.txt' was denied."},
        {"access denied, text", [&] { throw CFileAccessDeniedError(String(u"no %URI%"), &file); },
         "FileAccessDeniedError", "no file:///home/u/a%20b.txt"},
        {"format", [&] { throw CFileFormatNotSupportedError(&file); }, "FileFormatNotSupportedError",
         "The format of file '/home/u/a b.txt' is not supported."},
        {"format, general", [] { throw CFileFormatNotSupportedError(); }, "FileFormatNotSupportedError",
         "The file format is not supported."},
        {"corrupted", [&] { throw CFileCorruptedError(&file); }, "FileCorruptedError",
         "The file '/home/u/a b.txt' is corrupted."},
        {"corrupted, general", [] { throw CFileCorruptedError(); }, "FileCorruptedError", "The file is corrupted."},
        {"remote", [] { throw CRemoteException(String(u"Error: x"), String(u"Remote")); }, "Remote", "Error: x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            c.raise();
            ADD_FAILURE() << "nothing raised";
        } catch (const CException& e) {
            EXPECT_EQ(typeOf(e), c.type);
            EXPECT_EQ(textOf(e), c.text);
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(Errors, UriErrorsHoldTheirOwnCopyOrNone) {
    CURI web(String(u"http://example.org/x"));
    CURIError withUri(String(u"%URI%"), &web);
    ASSERT_TRUE(withUri.getURI());
    EXPECT_NE(withUri.getURI().get(), static_cast<IURI*>(&web));
    EXPECT_EQ(withUri.getURI()->toString().toStdString(), "http://example.org/x");
    EXPECT_FALSE(CURIError(String(), &web).getURI());
    EXPECT_FALSE(CFileNotFoundError(&web).getURI());
    EXPECT_FALSE(CURITypeNotSupportedError(&web).getURI());
    EXPECT_TRUE(CEndOfStreamError(&web).getURI());
    EXPECT_TRUE(CFileError(String(u"x"), &web).getURI());
}

TEST(Errors, CastErrorNamesBothTypes) {
    P<CSample> sample = create<CSample>();
    try {
        castTo<ISampleInterface>(static_cast<IBase*>(sample.get()));
        FAIL();
    } catch (const CCastError& e) {
        EXPECT_EQ(typeOf(e), "Cast error");
        std::string text = textOf(e);
        EXPECT_EQ(text.rfind("Error casting a '", 0), 0u) << text;
        EXPECT_NE(text.find("CSample' object to '"), std::string::npos) << text;
        EXPECT_NE(text.find("ISampleInterface'."), std::string::npos) << text;
    }
}

TEST(Errors, CloneIsAPlainCountedException) {
    CURI file(String(u"file:///a"));
    CFileError error(String(u"broken"), &file);
    P<CException> copy = error.clone();
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(typeOf(*copy), "FileError");
    EXPECT_EQ(textOf(*copy), "broken");
    EXPECT_EQ(dynamicCast<CFileError>(static_cast<IBase*>(copy.get())), nullptr);
}

TEST(Errors, CopiesStartWithOneReferenceAndShareTexts) {
    P<CError> original = create<CError>(String(u"text"), String(u"Name"));
    P<CError> extra = original;
    CError copy(*original);
    EXPECT_EQ(original->getRefCount(), 2);
    EXPECT_EQ(copy.getRefCount(), 1);
    EXPECT_EQ(copy.getText().get(), original->getText().get());
}

TEST(Errors, WhatConvertsToTheCodePage) {
    // The code page is UTF-8: characters outside Latin-1 survive.
    CError error(String(u"Gr\u00FC\u00DFe \u20AC \U0001F600"));
    EXPECT_STREQ(error.what(), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80");
    CError narrow(String("plain"));
    EXPECT_STREQ(narrow.what(), "plain");
}
