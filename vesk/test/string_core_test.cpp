// String objects: shared strings, construction, conversion, positions, hashing, comparison and slices.
#include <gtest/gtest.h>

#include <memory>

#include <cstring>
#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/String.h"
#include "string_test_support.h"

using namespace vesk;
using namespace vesk::test;
namespace {





// Exercises strings held in several encodings and checks what callers can observe about them. A
// String is a handle, and get() gives the shared IString object behind it. Comparing those
// pointers shows whether an operation returned the same object, comparing buffer pointers shows a
// reference or view against a copy, and comparing decoded characters shows that the text survived.
// Many tests build the same text in each encoding with make and loop over allEncodings, while
// exact and exercise run operations on texts that end at the last byte of a heap block. The tests
// depend on no order among themselves; what they share is the set of global null and empty
// strings.
uint32_t idOf(const String& s) { return s->getEncodingId(); }

// ---------------------------------------------------------------------------------------------
// Shared null and empty strings

struct SharedCase {
    const char* name;
    // Returns a reference to the global holder, so the test looks at the shared object itself and
    // can call the getter twice to compare identities.
    P<IString>& (*getter)();
    uint32_t encoding;
    bool null;
};

// Other tests recognise a null string by comparing its pointer with the getter's result, which
// works because repeated calls give the same object, as checked here.
TEST(StringShared, EachSharedStringIsOneObjectWithItsEncoding) {
    const SharedCase cases[] = {
        {"utf8", getNullUTF8String, kEncodingUTF8, true},     {"wide", getNullWCharString, kEncodingUTF16, true},
        {"utf16", getNullUTF16String, kEncodingUTF16, true},  {"utf32", getNullUTF32String, kEncodingUTF32, true},
        {"cp", getNullCPString, kEncodingCodePage, true},     {"latin1", getNullLatin1String, kEncodingLatin1, true},
        {"empty", getEmptyString, kEncodingUTF8, false},
    };
    for (const SharedCase& c : cases) {
        SCOPED_TRACE(c.name);
        IString* s = c.getter().get();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(c.getter().get(), s);
        EXPECT_EQ(s->isNull(), c.null);
        // Null strings count as empty too, so isEmpty() cannot tell the two apart; isNull() must
        // be asked for that.
        EXPECT_TRUE(s->isEmpty());
        EXPECT_EQ(s->length(), 0);
        EXPECT_EQ(s->getEncodingId(), c.encoding);
        EXPECT_TRUE(s->isTerminated());
    }
    // These two have the same encoding id, as do the null UTF-8 string and the empty string below,
    // so the pointer is what distinguishes them.
    EXPECT_NE(getNullWCharString().get(), getNullUTF16String().get());
    EXPECT_NE(getNullUTF8String().get(), getEmptyString().get());
}

TEST(StringShared, DefaultAndNullPointersGiveTheNullStrings) {
    EXPECT_EQ(String().get(), getNullUTF8String().get());
    EXPECT_TRUE(String().isNull());
    EXPECT_TRUE(String().isEmpty());
    // The overload decides which null string results: a plain null char pointer gives the UTF-8
    // one, although non-null narrow text becomes a code page string. With copyText the same null
    // pointer gives the code page one.
    EXPECT_EQ(String(static_cast<const char*>(nullptr)).get(), getNullUTF8String().get());
    EXPECT_EQ(String(static_cast<const char16_t*>(nullptr)).get(), getNullWCharString().get());
    EXPECT_EQ(String(static_cast<const char*>(nullptr), copyText).get(), getNullCPString().get());
    EXPECT_EQ(String(static_cast<const uint32_t*>(nullptr)).get(), getNullUTF32String().get());
    EXPECT_EQ(String(static_cast<IString*>(nullptr)).get(), getNullUTF8String().get());
    EXPECT_EQ(String(P<IString>()).get(), getNullUTF8String().get());

    // Starting from real text shows that assigning a null pointer replaces the old object with the
    // null UTF-8 string, even though the old one was UTF-16. The handle therefore still has an
    // object to call.
    String assigned(u"x");
    assigned = static_cast<IString*>(nullptr);
    EXPECT_EQ(assigned.get(), getNullUTF8String().get());
    assigned = P<IString>();
    EXPECT_EQ(assigned.get(), getNullUTF8String().get());
}

// A pointer to a lone terminator is text of length zero, not a missing text, so it must not
// collapse into one of the null strings.
TEST(StringShared, EmptyTextsAreEmptyButNotNull) {
    String narrow("");
    EXPECT_FALSE(narrow.isNull());
    EXPECT_TRUE(narrow.isEmpty());
    EXPECT_EQ(idOf(narrow), kEncodingCodePage);
    String wide(u"");
    EXPECT_FALSE(wide.isNull());
    EXPECT_TRUE(wide.isEmpty());
    String empty = String::makeEmpty();
    EXPECT_EQ(empty.get(), getEmptyString().get());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
}

// Conversion keeps nullness: the result is the target encoding's shared null string, not a newly
// allocated empty one. Callers can still tell a missing text from an empty one after converting.
TEST(StringShared, ConversionsOfNullStringsGiveTheTargetsNullString) {
    EXPECT_EQ(String(getNullWCharString()).toCodePage().get(), getNullCPString().get());
    EXPECT_EQ(String().toUTF8().get(), getNullUTF8String().get());
    EXPECT_EQ(String().toWChar().get(), getNullWCharString().get());
    EXPECT_EQ(String().toUTF16().get(), getNullUTF16String().get());
    EXPECT_EQ(String().toUTF32().get(), getNullUTF32String().get());
    EXPECT_EQ(String().toLatin1().get(), getNullLatin1String().get());
    // Same encoding: the null string itself, whichever null string it is.
    EXPECT_EQ(String(getNullUTF16String()).toWChar().get(), getNullUTF16String().get());
    // Only the null query differs from an empty string: operations work as on one.
    EXPECT_EQ(String()->indexOf(u'a', 0), IString::kEnd);
    EXPECT_TRUE(String()->equals(u"", 0));
    EXPECT_TRUE(String(u"x").substring(0, 0).isEmpty());
}

// One hundred handles take and release references to the same shared object. If the releases
// brought its count to zero, the object would be gone and the getter would hand out a dangling
// pointer; the query after the block reads it once more.
TEST(StringShared, SharedStringsSurviveAsManyReferencesAsCallersTake) {
    IString* null8 = getNullUTF8String().get();
    {
        std::vector<String> many(100);
        for (const String& s : many) EXPECT_EQ(s.get(), null8);
    }
    EXPECT_TRUE(getNullUTF8String()->isNull());
}

// ---------------------------------------------------------------------------------------------
// Constructors and factories

TEST(StringConstruct, LiteralsAreReferencedAndCopiesOwnTheirBytes) {
    // Static storage matters because the strings built without copyText point straight into these
    // arrays. The text has six bytes before its terminator but five characters, since C3 A9 is one
    // character in UTF-8.
    static const char narrow[] = "h\xC3\xA9llo";
    static const char16_t wide[] = u"h\u00e9llo";
    String n(narrow);
    EXPECT_EQ(n->getBuffer(), static_cast<const void*>(narrow));
    EXPECT_NE(dynamic_cast<CCPString*>(n.get()), nullptr);
    EXPECT_TRUE(n->isTerminated());
    EXPECT_EQ(n.length(), 5);  // the code page is UTF-8

    String w(wide);
    EXPECT_EQ(w->getBuffer(), static_cast<const void*>(wide));
    EXPECT_NE(dynamic_cast<CWCharString*>(w.get()), nullptr);
    EXPECT_EQ(w.length(), 5);
    // One side is code page bytes and the other UTF-16, so equality has to come from comparing
    // characters, not buffers.
    EXPECT_TRUE(n == w);

    String nc(narrow, copyText), wc(wide, copyText);
    EXPECT_NE(nc->getBuffer(), static_cast<const void*>(narrow));
    EXPECT_NE(wc->getBuffer(), static_cast<const void*>(wide));
    EXPECT_TRUE(nc == n);
    EXPECT_TRUE(wc == w);

    const uint32_t utf32[] = {0x1F600, 0x61, 0};
    String u(utf32);
    EXPECT_EQ(idOf(u), kEncodingUTF32);
    // This constructor copies although no copyText is given, unlike the char and char16_t
    // constructors above, so the source array need not outlive the string.
    EXPECT_NE(u->getBuffer(), static_cast<const void*>(utf32));
    EXPECT_EQ(chars(u), U"\U0001F600a");
}

TEST(StringConstruct, CopyFactoriesCountValidCharacters) {
    // C3 A9 forms one character and 41 another, so three bytes give length 2. In the next array C3
    // has no continuation byte and counts nothing, which leaves length 1.
    const unsigned char eA[] = {0xC3, 0xA9, 0x41};
    EXPECT_EQ(String::copyFromUTF8(eA, 3).length(), 2);
    const unsigned char strayA[] = {0xC3, 0x41};
    EXPECT_EQ(String::copyFromUTF8(strayA, 2).length(), 1);

    // The count is in 16-bit units, not bytes: 3 units are stored as 6 bytes.
    String w = String::copyFromWChar(u"abcdef", 3);
    EXPECT_EQ(w->getByteLength(), 6);
    EXPECT_EQ(w.length(), 3);
    EXPECT_EQ(u16(w), u"abc");

    // An explicit count makes zeros part of the text: 2 units give 8 bytes and length 2. With -1
    // the text ends at the first zero, which gives 4 bytes and length 1.
    const uint32_t withZeros[] = {0x61, 0, 0x62, 0};
    String counted = String::copyFromUTF32(withZeros, 2);
    EXPECT_EQ(counted->getByteLength(), 8);
    EXPECT_EQ(counted.length(), 2);
    String terminated = String::copyFromUTF32(withZeros, -1);
    EXPECT_EQ(terminated->getByteLength(), 4);
    EXPECT_EQ(terminated.length(), 1);

    String latin = String::copyFromLatin1("\xE9t\xE9", -1);
    EXPECT_EQ(idOf(latin), kEncodingLatin1);
    EXPECT_EQ(chars(latin), U"\u00e9t\u00e9");

    // Here the size is in bytes, low byte first. The units D83D and DE00 form U+1F600 and 0041 is
    // A, so 6 bytes hold two characters.
    const unsigned char utf16[] = {0x3D, 0xD8, 0x00, 0xDE, 0x41, 0x00};
    String s16 = String::copyFromUTF16(utf16, 6);
    EXPECT_NE(dynamic_cast<CUTF16String*>(s16.get()), nullptr);
    EXPECT_EQ(chars(s16), U"\U0001F600A");

    String cp = String::copyFromCodePage("h\xC3\xA9", -1);
    EXPECT_EQ(chars(cp), U"h\u00e9");
    EXPECT_TRUE(cp->isTerminated());
}

// Each factory answers a null pointer with the null string of its own encoding, so the encoding id
// stays what the caller asked for even when there is no text.
TEST(StringConstruct, NullPointersGiveTheFactoriesNullStrings) {
    struct Case {
        const char* name;
        String made;
        P<IString>& (*null)();
    };
    const Case cases[] = {
        {"copyFromCodePage", String::copyFromCodePage(nullptr, -1), getNullCPString},
        {"copyFromLatin1", String::copyFromLatin1(nullptr, -1), getNullLatin1String},
        {"copyFromWChar", String::copyFromWChar(nullptr, -1), getNullWCharString},
        {"copyFromUTF16", String::copyFromUTF16(nullptr, -1), getNullUTF16String},
        {"copyFromUTF32", String::copyFromUTF32(nullptr, -1), getNullUTF32String},
        {"copyFromUTF8", String::copyFromUTF8(nullptr, -1), getNullUTF8String},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.made.get(), c.null().get());
    }
}

TEST(StringConstruct, FromUTF8AndUTF16GiveWideStringsEndingAtAZero) {
    // The size covers three bytes, but the conversion stops at the zero in the middle, so b is not
    // part of the result and the length is 1. The copyFrom factories with an explicit count keep
    // such zeros.
    const unsigned char aZeroB[] = {0x61, 0x00, 0x62};
    String w = String::fromUTF8(aZeroB, 3);
    EXPECT_EQ(idOf(w), kEncodingUTF16);
    EXPECT_EQ(w.length(), 1);
    EXPECT_EQ(u16(w), u"a");

    // Unlike copyFromUTF8, this factory turns a null pointer into an empty wide string that is not
    // null, even when the given size is not zero.
    String none = String::fromUTF8(nullptr, 3);
    EXPECT_FALSE(none.isNull());
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(idOf(none), kEncodingUTF16);

    const unsigned char e16[] = {0xE9, 0x00, 0x41, 0x00};
    EXPECT_EQ(u16(String::fromUTF16(e16, 4)), u"\u00e9A");
    EXPECT_FALSE(String::fromUTF16(nullptr, 0).isNull());
}

TEST(StringConstruct, AdoptedBuffersBelongToTheString) {
    // Allocated with new[] because the string takes ownership and releases the array itself. The
    // test must not delete it and may use the pointer just as long as the string lives.
    char* cp = new char[4]{'a', 'b', 'c', 0};
    String a = String::adoptCodePage(cp);
    EXPECT_EQ(a->getBuffer(), static_cast<const void*>(cp));
    EXPECT_EQ(a.toStdString(), "abc");

    char16_t* wide = new char16_t[3]{u'x', u'y', 0};
    String w = String::adoptWChar(wide);
    EXPECT_EQ(w->getBuffer(), static_cast<const void*>(wide));
    EXPECT_EQ(u16(w), u"xy");

    // This form takes a byte size, so the buffer needs no terminator and the string reports that
    // it has none. The three bytes are one two-byte character and an exclamation mark, hence
    // length 2.
    unsigned char* utf8 = new unsigned char[3]{0xC3, 0xA9, 0x21};
    String u = String::adoptUTF8(utf8, 3);
    EXPECT_FALSE(u->isTerminated());
    EXPECT_EQ(u.length(), 2);
    EXPECT_EQ(u16(u), u"\u00e9!");
    // Freed with the strings; the sanitizer build checks the matching release.
}

TEST(StringConstruct, ReferWCharTrustsTheGivenCount) {
    static const char16_t text[] = u"abcd";
    // The string ends after 2 units, or 4 bytes, inside the longer array. The unit behind it is c
    // rather than a zero, so the string must not claim to be terminated.
    String r = String::referWChar(text, 2);
    EXPECT_EQ(r->getBuffer(), static_cast<const void*>(text));
    EXPECT_EQ(r->getByteLength(), 4);
    EXPECT_EQ(r.length(), 2);
    EXPECT_FALSE(r->isTerminated());
    EXPECT_EQ(u16(r), u"ab");
}

TEST(StringConstruct, BufferConstructorsMarkTerminationByLength) {
    const uint8_t text[] = {'a', 'b', 'c', 0};
    // The size -1 means measure up to the zero, which gives 3 bytes and a known terminator. An
    // explicit size with kReference promises nothing about the byte that follows.
    P<CUTF8String> terminated = createUTF8String(text, -1, -1, CString::kReference);
    EXPECT_TRUE(terminated->isTerminated());
    EXPECT_EQ(terminated->getByteLength(), 3);
    P<CUTF8String> sized = createUTF8String(text, 2, -1, CString::kReference);
    EXPECT_FALSE(sized->isTerminated());
    // Copying adds a terminator of its own: index 2 of the copy is zero, while index 2 of the
    // source holds c.
    P<CUTF8String> copied = createUTF8String(text, 2, -1, CString::kCopy);
    EXPECT_TRUE(copied->isTerminated());
    EXPECT_EQ(static_cast<const char*>(copied->getBuffer())[2], 0);
    // A given count is stored unchanged.
    EXPECT_EQ(createUTF8String(text, 3, 7, CString::kReference)->length(), 7);
    P<CLatin1String> latin = createLatin1String("xyz", 2, CString::kReference);
    EXPECT_EQ(latin->length(), 2);
    // The size given here counts 32-bit units, so 2 becomes 8 bytes.
    P<CUTF32String> utf32 = createUTF32String(reinterpret_cast<const uint32_t*>(U"ab"), 2, CString::kCopy);
    EXPECT_EQ(utf32->getByteLength(), 8);
}

TEST(StringConstruct, CopyConstructedStringIsATerminatedCopyWithOneReference) {
    const uint8_t text[] = {'a', 'b', 'c'};
    CUTF8String original(text, 3, -1, CString::kReference);
    // The new object starts with its own reference, which adopt takes over without adding another,
    // so the count is 1. The original merely refers to the array, whereas the copy gets a separate
    // buffer with a terminator added.
    P<CString> copy(adopt(new CString(original)));
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_NE(copy->getBuffer(), original.getBuffer());
    EXPECT_TRUE(copy->isTerminated());
    EXPECT_EQ(copy->length(), 3);
    EXPECT_EQ(copy->getEncodingId(), kEncodingUTF8);
}

// ---------------------------------------------------------------------------------------------
// Conversions

TEST(StringConvert, EachConversionGivesItsEncodingAndTermination) {
    struct Case {
        const char* name;
        // A pointer to a const member function, so that one loop can call each conversion on the
        // same source.
        String (String::*convert)() const;
        uint32_t encoding;
        // Whether the conversion promises a terminator. False means no promise, not that the
        // result lacks one.
        bool terminated;
    };
    const Case cases[] = {
        {"toUTF8", &String::toUTF8, kEncodingUTF8, true},
        {"toUTF8Unterminated", &String::toUTF8Unterminated, kEncodingUTF8, false},
        {"toWChar", &String::toWChar, kEncodingUTF16, true},
        {"toWCharUnterminated", &String::toWCharUnterminated, kEncodingUTF16, false},
        {"toUTF16", &String::toUTF16, kEncodingUTF16, false},
        {"toUTF32", &String::toUTF32, kEncodingUTF32, false},
        {"toCodePage", &String::toCodePage, kEncodingCodePage, true},
        {"toCodePageUnterminated", &String::toCodePageUnterminated, kEncodingCodePage, false},
        {"toLatin1", &String::toLatin1, kEncodingLatin1, true},
        {"toLatin1Unterminated", &String::toLatin1Unterminated, kEncodingLatin1, false},
    };
    for (Enc from : allEncodings()) {
        String source = make(from, u"Gr\u00fc\u00dfe").substring(1, -1);  // an unterminated slice
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(encName(from)) + " " + c.name);
            String out = (source.*c.convert)();
            EXPECT_EQ(idOf(out), c.encoding);
            EXPECT_EQ(u16(out), u"r\u00fc\u00dfe");
            // Rows without the promise are not tested for a missing terminator, because a
            // re-encoded result has one anyway, as the last branch checks.
            if (c.terminated) {
                EXPECT_TRUE(out->isTerminated());
            }
            // The source is a slice without a terminator. If the encoding already fits, the
            // conversions that promise none can return the slice itself, while the others must
            // make a new object to add the zero.
            if (idOf(source) == c.encoding) {
                // Same encoding: the slice itself unless a terminator is needed.
                EXPECT_EQ(out.get() == source.get(), !c.terminated);
            } else {
                EXPECT_TRUE(out->isTerminated());
            }
        }
    }
}

TEST(StringConvert, SameEncodingGivesTheSameObjectWhenPossible) {
    String utf8 = String(u"abc").toUTF8();
    EXPECT_EQ(utf8.toUTF8().get(), utf8.get());
    // The slice runs to the end of its owner, so a zero does follow its bytes in memory. It still
    // reports no terminator, and toUTF8 therefore makes a copy, while toUTF8Unterminated returns
    // the slice.
    String slice = utf8.substring(1, -1);
    String terminated = slice.toUTF8();
    EXPECT_NE(terminated.get(), slice.get());
    EXPECT_TRUE(terminated->isTerminated());
    EXPECT_EQ(terminated.toStdString(), "bc");
    EXPECT_EQ(slice.toUTF8Unterminated().get(), slice.get());
    // toWChar of a UTF-16 byte string keeps the object: both are UTF-16.
    String s16 = make(Enc::UTF16, u"xy");
    EXPECT_EQ(s16.toWChar().get(), s16.get());
}

TEST(StringConvert, CharactersTheTargetCannotStoreAreDroppedOrQuestionMarks) {
    EXPECT_EQ(bytes(String(u"a\u20acb").toLatin1()), "a?b");
    // UTF-32 can store a lone surrogate, and each target treats it differently: UTF-16 and the
    // code page drop it, leaving 2 characters, while UTF-8 keeps it as the three bytes ED A0 80.
    const uint32_t withSurrogate[] = {0x61, 0xD800, 0x62, 0};
    String s32(withSurrogate);
    String as16 = s32.toUTF16();
    EXPECT_EQ(as16.length(), 2);
    EXPECT_EQ(u16(as16), u"ab");
    // The literal is split because a hex escape takes as many hex digits as follow it, and the b
    // would otherwise become part of the escape.
    EXPECT_EQ(bytes(s32.toUTF8()), "a\xED\xA0\x80"
                                    "b");
    EXPECT_EQ(s32.toCodePage().length(), 2);
    // The system code page is UTF-8 here: it keeps characters outside the BMP.
    EXPECT_EQ(bytes(String(u"\U0001F600").toCodePage()), "\xF0\x9F\x98\x80");
    EXPECT_EQ(bytes(String(u"Gr\u00fc\u00dfe \u20ac").toLatin1()), "Gr\xFC\xDF" "e ?");
}

TEST(StringConvert, StdStringAndCStringAccess) {
    String s = String::fromStdString("h\xC3\xA9!");
    EXPECT_EQ(idOf(s), kEncodingUTF8);
    EXPECT_EQ(s.length(), 3);
    EXPECT_EQ(String(u"h\u00e9!").toStdString(), "h\xC3\xA9!");
    // The pointer belongs to a temporary string, which lives until the end of this statement.
    // Storing the pointer for a later line would leave it dangling.
    EXPECT_STREQ(String(u"h\u00e9").toUTF8().c_str(), "h\xC3\xA9");
    EXPECT_STREQ(String("abc").c_str(), "abc");
    // c_str() needs narrow text with a terminator. The first call fails because the text is
    // UTF-16, the second because a slice is not terminated, even though its encoding fits.
    EXPECT_THROW(String(u"abc").c_str(), CInvalidArgError);
    EXPECT_THROW(String("abc").substring(1, -1).c_str(), CInvalidArgError);
    EXPECT_EQ(std::u16string(String("x\xC3\xA9").toWChar().wc_str()), u"x\u00e9");
}

// ---------------------------------------------------------------------------------------------
// Positions and characters

TEST(StringPosition, PositionsAcrossEncodings) {
    for (Enc e : allEncodings()) {
        if (e == Enc::Latin1) continue;  // holds no euro sign
        SCOPED_TRACE(encName(e));
        String s = make(e, u"\u00e9\u20acx");
        // Nonzero just for UTF-32, where characters have a fixed width and index 1 must therefore
        // lie at byte 4.
        const int unit = e == Enc::UTF32 ? 4 : 0;
        // An index of -1 stands for the end and comes back as the kEnd marker. The index equal to
        // the length gives the real end offset instead, so the two results are not interchangeable
        // when comparing positions.
        EXPECT_EQ(s->getPosition(-1), IString::kEnd);
        EXPECT_EQ(s->getPosition(0), IString::kStart);
        EXPECT_EQ(s->getPosition(3), (Pos{3, s->getByteLength()}));
        // One past the end index is still no valid position, and a byte offset of -1 reports that
        // instead of an exception.
        EXPECT_EQ(s->getPosition(4).byteOffset, -1);
        // The checked access returns 0 outside the text, for the index at the end as well as for a
        // negative one.
        EXPECT_EQ(s->charAtChecked(3), 0u);
        EXPECT_EQ(s->charAtChecked(-2), 0u);
        EXPECT_EQ(s->charAt(1), 0x20ACu);
        const Pos one = s->getPosition(1);
        if (unit) {
            EXPECT_EQ(one.byteOffset, 4);
        }
        // The first character takes two bytes in UTF-8, so index 1 is at byte 2. A position
        // carries both numbers so that later steps need not decode from the start again.
        if (e == Enc::UTF8 || e == Enc::CodePage) {
            EXPECT_EQ(one.byteOffset, 2);
        }
        EXPECT_EQ(s->movePosition(one, 1), s->getPosition(2));
        EXPECT_EQ(s->movePosition(s->getPosition(2), -2), IString::kStart);
        EXPECT_EQ(s->movePosition(one, 0), one);
        EXPECT_EQ(s->charAt(one), 0x20ACu);
    }
}

TEST(StringPosition, NextAndPreviousCharWalkTheText) {
    for (Enc e : allEncodings()) {
        if (e == Enc::Latin1) continue;
        SCOPED_TRACE(encName(e));
        // The middle character takes two units in UTF-16 and four bytes in UTF-8 but still moves
        // the index by one, so after three steps the index is 3 in each encoding.
        String s = make(e, u"a\U0001F600\u00e9");
        Pos p = IString::kStart;
        EXPECT_EQ(s->nextChar(p), 0x61u);
        EXPECT_EQ(s->nextChar(p), 0x1F600u);
        EXPECT_EQ(s->nextChar(p), 0xE9u);
        EXPECT_EQ(p, (Pos{3, s->getByteLength()}));
        // At the end nextChar returns 0 and leaves the position alone, so a loop that reads once
        // too often does not run out of the text.
        EXPECT_EQ(s->nextChar(p), 0u);
        EXPECT_EQ(p, (Pos{3, s->getByteLength()}));
        // Code page strings cannot step backwards and throw even at the start, where there would
        // be nothing to read. Callers have to ask canMoveBackwards() first.
        if (!s->canMoveBackwards()) {
            EXPECT_EQ(e, Enc::CodePage);
            EXPECT_THROW(s->previousChar(p), CMethodNotImplementedError);
            Pos start = IString::kStart;
            EXPECT_THROW(s->previousChar(start), CMethodNotImplementedError);
            continue;
        }
        EXPECT_EQ(s->previousChar(p), 0xE9u);
        EXPECT_EQ(s->previousChar(p), 0x1F600u);
        EXPECT_EQ(s->previousChar(p), 0x61u);
        EXPECT_EQ(p, IString::kStart);
        EXPECT_EQ(s->previousChar(p), 0u);
        // The kEnd marker is accepted as a starting point and resolved to the real end, so walking
        // backwards needs no getPosition call beforehand.
        Pos end = IString::kEnd;
        EXPECT_EQ(s->previousChar(end), 0xE9u);
    }
}

TEST(StringPosition, PreviousCharWithNothingBeforeGoesToTheStart) {
    // The byte 80 is a continuation without a lead byte and counts nothing. Stepping back from
    // byte 1 passes over it, finds no character, returns 0 and sets the position to the start,
    // rather than leaving it behind the invalid byte.
    const unsigned char strayThenA[] = {0x80, 0x41};
    String s = String::copyFromUTF8(strayThenA, 2);
    EXPECT_EQ(s.length(), 1);
    Pos p{1, 1};  // only the stray byte lies before it
    EXPECT_EQ(s->previousChar(p), 0u);
    EXPECT_EQ(p, IString::kStart);
}

// ---------------------------------------------------------------------------------------------
// Hashing and comparison across encodings

TEST(StringHash, EqualTextsHashEqualInEveryEncoding) {
    for (Enc e : allEncodings()) {
        SCOPED_TRACE(encName(e));
        // The fixed number pins the hash function itself. Comparing the encodings with one another
        // would not notice a change that altered the hash in all of them alike.
        EXPECT_EQ(make(e, u"abc").hashCode(), 6959);
        EXPECT_EQ(make(e, u"").hashCode(), 0);
        EXPECT_EQ(make(e, u"Gr\u00fc\u00dfe").hashCode(), String(u"Gr\u00fc\u00dfe").hashCode());
    }
    // The hash must stay non-negative even for a text long enough to overflow an int while it is
    // being accumulated.
    EXPECT_GE(String(u"a long text with \U0001F600 and more characters than one chunk holds").hashCode(), 0);
}

TEST(StringCompare, EveryPairOfEncodingsComparesByCharacters) {
    for (Enc a : allEncodings()) {
        for (Enc b : allEncodings()) {
            SCOPED_TRACE(std::string(encName(a)) + " vs " + encName(b));
            String x = make(a, u"ab\u00e9");
            EXPECT_EQ(x->compare(make(b, u"ab\u00e9").get(), 0), 0);
            EXPECT_TRUE(x == make(b, u"ab\u00e9"));
            EXPECT_FALSE(x != make(b, u"ab\u00e9"));
            EXPECT_EQ(x->compareTo(make(b, u"ab\u00e9").get()), 0);
            // The sign follows the first differing character, so E9 sorts before EA. If one text
            // is the beginning of the other, the longer one is greater.
            EXPECT_LT(x->compare(make(b, u"ab\u00ea").get(), 0), 0);
            EXPECT_GT(x->compare(make(b, u"ab").get(), 0), 0);
            EXPECT_TRUE(x != make(b, u"ab"));
            EXPECT_TRUE(x->equalsIgnoreCase(make(b, u"AB\u00c9").get(), 0));
        }
    }
}

TEST(StringCompare, UTF8TextsCompareAsTheirCharacters) {
    // String::compare takes a short way for two UTF-8 texts; it must agree with the character-wise
    // comparison of the same texts as UTF-16, invalid bytes included.
    struct Case {
        // Held as std::string because some texts contain a zero byte; with a plain char pointer
        // the two last texts would both end after a.
        std::string a, b;
    };
    const Case cases[] = {
        {"", ""},
        {"", "a"},
        {"id", "name"},
        {"name", "id"},
        {"abc", "abd"},
        {"ab", "abc"},
        {"abc", "ab"},
        {"Z", "a"},
        {"a\xc3\xa9", "a\xc3\xa8"},       // differ inside a character
        {"a\xc3\xa9", "az"},              // a character beyond ASCII against ASCII
        {"\xef\xbf\xbd", "\xf0\x9f\x98\x80"},  // U+FFFD against U+1F600
        {"a\xff", "a\x80"},               // invalid bytes
        {"a\xff", "a"},
        {"same\xc3\xa9", "same\xc3\xa9"},
        {std::string("a\0b", 3), std::string("a\0c", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        const String a = String::copyFromUTF8(reinterpret_cast<const unsigned char*>(c.a.data()), int(c.a.size()));
        const String b = String::copyFromUTF8(reinterpret_cast<const unsigned char*>(c.b.data()), int(c.b.size()));
        // The expected value takes the long way through UTF-16 and decoded characters. For
        // instance, a followed by FF against a followed by 80 must give 0, since both invalid
        // bytes are skipped, although the bytes themselves differ.
        const int expected = a.toWChar()->compare(b.toWChar().get(), 0);
        // Both results are reduced to their sign because the size of a nonzero result is not part
        // of the contract.
        const int sign = expected < 0 ? -1 : expected > 0 ? 1 : 0;
        const int got = a.compare(b);
        EXPECT_EQ(got < 0 ? -1 : got > 0 ? 1 : 0, sign);
        EXPECT_EQ(a->compare(b.get(), 0) < 0, got < 0);
        EXPECT_EQ(a.compare(a), 0);
    }
}

TEST(StringCompare, CompareToAnotherKindOfObjectFollowsTypeOrder) {
    // A type unrelated to strings, so compareTo has no text to compare and must fall back on an
    // order between types. It must not return 0, or two unlike objects would count as equal.
    struct Other : CObject {};
    P<Other> other = create<Other>();
    String s(u"abc");
    const int r = s->compareTo(other.get());
    EXPECT_NE(r, 0);
    // The order from type_info::before is chosen by the implementation, so the expected sign is
    // computed instead of written down. Dereferencing the pointers makes typeid see the dynamic
    // types.
    EXPECT_EQ(r, typeid(*s.get()).before(typeid(*other.get())) ? -1 : 1);
}

// ---------------------------------------------------------------------------------------------
// Slices

TEST(StringSlice, SubstringIsAnUnterminatedViewOfItsOwner) {
    String owner(u"abc", copyText);
    String bc = owner.substring(1, -1);
    EXPECT_NE(dynamic_cast<CStringSlice*>(bc.get()), nullptr);
    EXPECT_EQ(u16(bc), u"bc");
    EXPECT_FALSE(bc->isTerminated());
    // The view begins one UTF-16 unit into the owner, which is 2 bytes. The slice of the slice
    // below begins at byte 4 of the same buffer, so nested slices copy nothing.
    EXPECT_EQ(static_cast<const char*>(bc->getBuffer()), static_cast<const char*>(owner->getBuffer()) + 2);
    // A slice has to be copied to gain a terminator, whereas the owner already has one and returns
    // itself.
    P<IString> terminated = bc->getTerminated();
    EXPECT_NE(terminated.get(), bc.get());
    EXPECT_TRUE(terminated->isTerminated());
    EXPECT_EQ(u16(terminated), u"bc");
    EXPECT_EQ(owner->getTerminated().get(), owner.get());

    // A slice of a slice points into the same bytes; the whole string is a slice as well.
    String c = bc.substring(1, -1);
    EXPECT_EQ(static_cast<const char*>(c->getBuffer()), static_cast<const char*>(owner->getBuffer()) + 4);
    String whole = owner.substring(0, -1);
    EXPECT_NE(whole.get(), owner.get());
    EXPECT_EQ(whole->getBuffer(), owner->getBuffer());
}

TEST(StringSlice, SliceKeepsItsOwnerAlive) {
    String slice;
    {
        // The owner handle ends with this block. The slice points into the owner's buffer, so it
        // has to hold a reference to the owner, or the read after the block would touch freed
        // memory.
        String owner = String(u"keep me").toUTF8();
        slice = owner.substring(5, -1);
    }
    EXPECT_EQ(slice.toStdString(), "me");
}

TEST(StringSlice, PositionsOutsideTheStringStayInsideTheBuffer) {
    String s = String(u"abc").toUTF8();
    // Positions from callers are not trusted: an offset of -1 gives an empty slice, an end at byte
    // 99 is cut back to the text's end, and a range whose end lies before its start is empty.
    EXPECT_TRUE(s.substring(Pos{5, -1}, IString::kEnd).isEmpty());
    EXPECT_EQ(s.substring(Pos{1, 1}, Pos{9, 99}).toStdString(), "bc");
    EXPECT_TRUE(s.substring(Pos{2, 2}, Pos{1, 1}).isEmpty());
}

// A text at the very end of a heap block of exactly its size, without a terminator, so that the sanitizer
// build reports any read past its end.
struct ExactBuffer {
    // Owns the block that the string merely refers to. Members are destroyed in reverse order, so
    // declaring the block first keeps it alive until the string is gone.
    std::unique_ptr<uint8_t[]> bytes;
    String string;
};

// The block has exactly the size of the raw text and the strings are made with kReference, since a
// copy would add a terminator and hide a read past the end. Returning the struct is fine because
// moving the unique_ptr does not move the heap block.
ExactBuffer exact(Enc e, const std::string& raw) {
    ExactBuffer b;
    b.bytes.reset(new uint8_t[raw.size()]);
    std::memcpy(b.bytes.get(), raw.data(), raw.size());
    const int n = int(raw.size());
    switch (e) {
        case Enc::UTF8: b.string = createUTF8String(b.bytes.get(), n, -1, CString::kReference); break;
        case Enc::UTF16: b.string = createUTF16String(b.bytes.get(), n, -1, CString::kReference); break;
        // Built directly from a byte count, because createUTF32String counts whole 32-bit units
        // and could not describe a text of 7 bytes.
        case Enc::UTF32:
            b.string = adopt<IString>(new CString(
                b.bytes.get(), n, -1, false, P<ICharEncoding>(getGlobal<CUTF32CharEncoding>()), CString::kReference));
            break;
        case Enc::Latin1: b.string = createLatin1String(reinterpret_cast<char*>(b.bytes.get()), n, CString::kReference); break;
        case Enc::CodePage:
        case Enc::Wide:
            b.string = createCPString(reinterpret_cast<char*>(b.bytes.get()), n, -1, CString::kReference);
            break;
    }
    return b;
}

// Runs operations that decode forwards, backwards, or in search of a match, and discards the
// results. What matters is which bytes they read; a read outside the block shows up in a sanitizer
// build rather than as a failed expectation here.
void exercise(const String& s) {
    (void)s.hashCode();
    (void)s.toUTF8();
    (void)s.toWChar();
    (void)s.toUTF32();
    (void)s->indexOf(u"\u00e9x", 0);
    (void)s->indexOf(0x1F600u, 0);
    (void)s->lastIndexOf(u"x", -1);
    (void)s->lastIndexOf(0xE9u, -1);
    (void)s->count(u'x');
    (void)s->trim(u'x');
    (void)s->toUpperCase();
    (void)s->replaceAll(u"x", u"yy");
    (void)s->endsWith(u"x");
    (void)s->compare(u"zzz", 0);
    IString::Position p = IString::kStart;
    while (P<IString> t = s->nextToken(p, u'x')) (void)t->length();
    p = IString::kEnd;
    // Code page strings would throw here. The loop ends when previousChar returns 0 at the start,
    // so a text containing a zero character would end the walk early; none of the texts used here
    // has one.
    if (s->canMoveBackwards())
        while (s->previousChar(p) != 0) {
        }
}

TEST(StringSlice, DecodingNeverReadsPastTheEnd) {
    // Each text ends in the middle of a character or with bytes that only the next character would complete.
    struct Case {
        Enc enc;
        std::string raw;
    };
    // For example, F0 9F 98 are three of the four bytes of U+1F600, 3D D8 is a high surrogate
    // without its partner, and the 7-byte UTF-32 text lacks the last byte of its second character.
    const Case cases[] = {
        {Enc::UTF8, "x\xC3\xA9x\xF0\x9F\x98"},
        {Enc::UTF8, "\xE2\x82"},
        {Enc::UTF8, "\xC3"},
        {Enc::UTF16, std::string("x\0\x3D\xD8", 4)},
        {Enc::UTF16, std::string("x\0\x00\xDE\x3D", 5)},
        {Enc::UTF32, std::string("x\0\0\0\xE9\0\0", 7)},
        {Enc::Latin1, "x\xE9x"},
        {Enc::CodePage, "x\xC3\xA9x\xF0\x9F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(encName(c.enc));
        // Must stay in scope while the slices are exercised, since they all lead back to this one
        // block.
        ExactBuffer b = exact(c.enc, c.raw);
        exercise(b.string);
        // Every slice of it, too.
        for (int from = 0; from <= b.string.length(); ++from)
            for (int to = from; to <= b.string.length(); ++to) exercise(b.string.substring(from, to));
    }
}

TEST(StringSlice, SliceEndsWhereItsBytesEnd) {
    // The owner continues the slice's last bytes into a whole character; the slice must not see it.
    const unsigned char owner8[] = {'x', 0xC3, 0xA9};
    String owner = String::copyFromUTF8(owner8, 3);
    // The two bytes are x and C3, taken from the local array, with the owner string passed along
    // for the slice to hold. The next byte in memory would complete the character, so a decoder
    // that looked past the slice's size would report length 2 instead of 1.
    P<IString> cut(
        adopt(new CStringSlice(owner8, 2, -1, P<ICharEncoding>(getGlobal<CUTF8CharEncoding>()), owner.ptr())));
    EXPECT_EQ(cut->length(), 1);
    EXPECT_EQ(cut->indexOf(0xE9u, 0), IString::kEnd);
    EXPECT_EQ(cut->lastIndexOf(0xE9u, -1), IString::kEnd);
    EXPECT_EQ(u16(cut), u"x");
    Pos end = IString::kEnd;
    EXPECT_EQ(cut->previousChar(end), u'x');

    // The slice below takes 4 bytes, which are a and the high surrogate, and leaves out the low
    // one. The half pair counts nothing, so length, searches and hash must match those of the text
    // a alone.
    const char16_t pair[] = {u'a', 0xD83D, 0xDE00, 0};
    String owner16(pair, copyText);
    P<IString> half(adopt(new CStringSlice(reinterpret_cast<const uint8_t*>(owner16->getBuffer()), 4, -1,
                                           P<ICharEncoding>(getGlobal<CUTF16CharEncoding>()), owner16.ptr())));
    EXPECT_EQ(half->length(), 1);
    EXPECT_EQ(half->lastIndexOf(0x1F600u, -1), IString::kEnd);
    EXPECT_EQ(half->indexOf(0x1F600u, 0), IString::kEnd);
    EXPECT_EQ(half->hashCode(), String(u"a").hashCode());
    Pos end16 = IString::kEnd;
    EXPECT_EQ(half->previousChar(end16), u'a');
}

// ---------------------------------------------------------------------------------------------
// Malformed bytes in every encoding

TEST(StringMalformed, InvalidBytesAreSkippedAndCountNothing) {
    struct Case {
        const char* name;
        Enc enc;
        std::string raw;
        // The characters that must come out of decoding; its size is also the expected length, so
        // skipped bytes may not be counted.
        std::u32string expected;
    };
    // The overlong case encodes 41 in two bytes, and F4 90 80 80 would be 110000, one above the
    // highest code point; both are skipped. A surrogate in UTF-8 form is decoded as it stands, and
    // an invalid code page byte FF becomes DCFF instead of being dropped.
    const Case cases[] = {
        {"utf8 stray", Enc::UTF8, "A\xFF" "B", U"AB"},
        {"utf8 truncated", Enc::UTF8, "A\xE2\x82", U"A"},
        {"utf8 overlong", Enc::UTF8, "\xC1\x81" "B", U"B"},
        {"utf8 above max", Enc::UTF8, "\xF4\x90\x80\x80" "B", U"B"},
        {"utf8 surrogate form", Enc::UTF8, "\xED\xA0\x80", U"\xD800"},
        {"utf16 lone high", Enc::UTF16, std::string("A\0\x00\xD8" "B\0", 6), U"AB"},
        {"utf16 lone low", Enc::UTF16, std::string("\x00\xDC", 2), U""},
        {"utf16 odd length", Enc::UTF16, std::string("A\0B", 3), U"A"},
        {"utf32 short tail", Enc::UTF32, std::string("A\0\0\0B\0\0", 7), U"A"},
        {"latin1 any byte", Enc::Latin1, "\xFF\x80", U"\xFF\x80"},
        {"code page escapes", Enc::CodePage, "A\xFF" "B", U"A\xDCFF" "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExactBuffer b = exact(c.enc, c.raw);
        EXPECT_EQ(b.string.length(), int(c.expected.size()));
        EXPECT_EQ(chars(b.string), c.expected);
        // UTF-32 can hold lone surrogates and the DC escapes, so converting to it must lose
        // nothing that decoding produced.
        EXPECT_EQ(chars(b.string.toUTF32()), c.expected);
    }
}

TEST(StringMalformed, OperationsPassOverInvalidBytesAndEditsKeepThem) {
    // Four bytes but three characters, because FF counts nothing. From that byte on, index and
    // byte offset no longer agree.
    const unsigned char raw[] = {'A', 'B', 0xFF, 'A'};
    String s = String::copyFromUTF8(raw, 4);
    EXPECT_EQ(s.length(), 3);
    EXPECT_EQ(s->indexOf(u'A', 1), (Pos{2, 2}));  // reading for it began at the skipped byte
    EXPECT_EQ(s->indexOf(u"BA", 0).index, 1);     // the invalid byte takes no part
    // Replacing and appending carry over the bytes they do not touch, so FF is still there
    // although no character stands for it.
    EXPECT_EQ(bytes(s->replaceAll(u'B', u'C')), "AC\xFF" "A");
    EXPECT_EQ(bytes(s->append(u"!")), "AB\xFF" "A!");
    EXPECT_EQ(bytes(s->toLowerCase()), "ab" "a");  // case mapping re-encodes every character

    // Code-page bytes that are not UTF-8 survive a round trip through the code page.
    String cp = String::copyFromCodePage("A\xFF" "B", -1);
    // FF becomes the escape DCFF in UTF-32 and turns back into FF in the code page, so the detour
    // changes no byte.
    EXPECT_EQ(bytes(cp.toUTF32().toCodePage()), "A\xFF" "B");
    EXPECT_EQ(u16(cp), u"AB");  // UTF-16 cannot hold the escape
}

}  // namespace

TEST(StringMove, MovedFromStringIsTheNullString) {
    String a(u"text", copyText);
    // A raw pointer that holds no reference. It stays valid because the object always has one of
    // the three handles as its owner while the moves pass it along.
    IString* held = a.get();
    String b(std::move(a));
    EXPECT_EQ(b.get(), held);
    // The source is left with the shared null string rather than a null pointer, so methods can
    // still be called on it after the move.
    EXPECT_TRUE(a.isNull());
    String c(u"other");
    // Given a text of its own so that the move assignment has something to hand back: the two
    // handles exchange their objects, and the old text is not released at once.
    c = std::move(b);
    EXPECT_EQ(c.get(), held);
    EXPECT_FALSE(b.isNull());  // took the other text
    EXPECT_EQ(b.toStdString(), "other");
}
