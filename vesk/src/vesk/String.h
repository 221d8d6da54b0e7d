// Immutable text: vesk::String over string objects that keep their text in one of five encodings.
#pragma once

#include <utility>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "vesk/CharEncoding.h"
#include "vesk/Object.h"

namespace vesk {

// Splits text into a counted object and a value that holds one reference to it: IString declares
// the operations, CString implements them over a byte buffer plus an encoding object, and String
// works through whichever object it holds. CStringSlice borrows the bytes of another string and
// keeps that string alive. Edits do not touch the text they start from but answer a string object,
// so a String is altered by pointing it at another one. Missing text is a real object whose
// isNull() answers true, which lets String use its pointer unchecked. Searches hand Position
// values from call to call, and store counted lengths back in the lists they are given.
class IString;

// Ordering of objects that can be sorted.
class IComparable : public virtual IBase {
public:
    // The argument is a plain IBase, so an implementation has to find out for itself whether the
    // other object is of a kind it can be ordered against.
    virtual int compareTo(IBase* other) const = 0;
};

// Several texts looked for at once. count -1: the list ends at the first null entry; the first
// operation that uses the list stores the real count back.
template <class T>
struct TTextList {
    // Borrowed: the struct has no destructor and takes no references, so the array and the texts
    // or strings it points to must stay alive while the list is in use.
    const T* items = nullptr;
    // Because the real count is stored back, a list that is changed later must have this set to -1
    // again. With {"a", "b", null} the first search leaves 2 here; a third text put in place of
    // the null afterwards would not be looked at.
    int32_t count = -1;
};

// Several characters looked for at once. count -1: the units end at the first zero unit (stored back).
template <class C>
struct TCharSet {
    // Borrowed like the items of a text list. A zero unit can be a member of the set only when
    // count is given, since with -1 it marks the end.
    const C* chars = nullptr;
    // Counts units of type C, not bytes. As in TTextList it is overwritten on first use, so a set
    // that is refilled needs -1 or its new count written here.
    int32_t count = -1;
};

// IBase is inherited virtually here and through IComparable, so a string has a single IBase part
// and converts to IBase* without ambiguity. The price is that going back down from IBase* needs
// dynamic_cast, because static_cast cannot leave a virtual base. Operations that take a place come
// in pairs, one taking a Position and one taking a character index.
class IString : public virtual IComparable, public virtual IBase {
public:
    // A place in a string: characters before it and its byte offset. Valid only for the string that made it.
    struct Position {
        // Counts characters, whatever their width. After the first letter of "éa" it is 1 in every
        // encoding; only byteOffset differs.
        int32_t index = 0;
        // Depends on the encoding: just after the "é" of "éa" it is 2 in UTF-8 and UTF-16, 1 in
        // Latin-1 and 4 in UTF-32. This is why a position cannot be carried over to a converted
        // copy of the string.
        int32_t byteOffset = 0;

        // Looks at index alone, while operator== looks at both fields. A hand-made {-1, 0}
        // therefore counts as the end here but is not equal to kEnd; test results with isEnd().
        bool isEnd() const { return index == -1; }
        // Meaningful only for two positions of the same string: in two encodings the same index
        // can come with different byte offsets and compare unequal.
        friend bool operator==(const Position& a, const Position& b) {
            return a.index == b.index && a.byteOffset == b.byteOffset;
        }
    };
    // The one ordinary place that fits any string, since zero characters take zero bytes in every
    // encoding.
    static constexpr Position kStart{0, 0};
    // Not found in results; the end of the string in arguments.
    static constexpr Position kEnd{-1, -1};

    // Wide text is UTF-16, narrow text Latin-1 (collation reads narrow text in the code page).
    using WideText = const char16_t*;
    using NarrowText = const char*;
    using WideList = TTextList<const char16_t*>;
    using NarrowList = TTextList<const char*>;
    using StringList = TTextList<IString*>;
    using WideSet = TCharSet<char16_t>;
    using NarrowSet = TCharSet<char>;
    using CodeSet = TCharSet<uint32_t>;

    // --- positions and characters
    virtual Position getPosition(int index) const = 0;
    // Takes pos by value, so the caller's own position stays where it was and the moved one is the
    // result. The signed delta counts characters, not bytes.
    virtual Position movePosition(Position pos, int delta) const = 0;
    virtual bool canMoveBackwards() const = 0;
    // Takes pos by reference so that the call can move it on, which makes a loop over the text
    // possible without looking up each index. In UTF-8 or UTF-16 a bare index does not tell the
    // byte offset; a Position carries it along.
    virtual uint32_t nextChar(Position& pos) const = 0;
    // The mirror of nextChar, with pos again changed in place. Keep a copy of the position first
    // if the old place is still needed.
    virtual uint32_t previousChar(Position& pos) const = 0;
    // In an encoding with characters of varying width the index has to be turned into a byte
    // offset first. When many characters are read in order, the Position forms spare that work.
    virtual uint32_t charAt(int index) const = 0;
    virtual uint32_t charAt(Position pos) const = 0;
    virtual uint32_t charAtChecked(int index) const = 0;
    virtual uint32_t charAtChecked(Position pos) const = 0;
    // Must depend on the characters and not on the bytes, because StringHash relies on equal texts
    // hashing alike across encodings. Hashing the buffer directly would give "é" one value for the
    // bytes C3 A9 and another for E9.
    virtual int32_t hashCode() const = 0;

    // --- comparison (count -1: no limit)
    virtual int compare(WideText x, Position start, int count = -1) const = 0;
    // A plain 0 picks this overload and kStart the one above it, because an int does not convert
    // to a Position. start has no default, so both forms need it spelled out.
    virtual int compare(WideText x, int start, int count = -1) const = 0;
    // The byte E9 in x stands for U+00E9 whatever the system code page is. That differs from
    // String(const char*), which reads its literal in the code page, so the same bytes above 7F
    // can mean different characters on the two routes.
    virtual int compare(NarrowText x, Position start, int count = -1) const = 0;
    virtual int compare(NarrowText x, int start, int count = -1) const = 0;
    // x may use another encoding than this string, so equal texts can have unequal bytes: "é" is
    // C3 A9 in UTF-8 and E9 in Latin-1. Comparing buffers is valid only when both encodings are
    // the same.
    virtual int compare(const IString* x, Position start, int count = -1) const = 0;
    virtual int compare(const IString* x, int start, int count = -1) const = 0;
    virtual int compareIgnoreCase(WideText x, Position start, int count = -1) const = 0;
    virtual int compareIgnoreCase(WideText x, int start, int count = -1) const = 0;
    virtual int compareIgnoreCase(NarrowText x, Position start, int count = -1) const = 0;
    virtual int compareIgnoreCase(NarrowText x, int start, int count = -1) const = 0;
    virtual int compareIgnoreCase(const IString* x, Position start, int count = -1) const = 0;
    virtual int compareIgnoreCase(const IString* x, int start, int count = -1) const = 0;
    // The collate functions take neither a start nor a count, so they work on whole strings. To
    // order by a part, cut it out with substring() first.
    virtual int collate(WideText x) const = 0;
    virtual int collate(NarrowText x) const = 0;
    virtual int collate(const IString* x) const = 0;
    virtual int collateIgnoreCase(WideText x) const = 0;
    virtual int collateIgnoreCase(NarrowText x) const = 0;
    virtual int collateIgnoreCase(const IString* x) const = 0;
    virtual bool equals(WideText x, Position start, int count = -1) const = 0;
    virtual bool equals(WideText x, int start, int count = -1) const = 0;
    virtual bool equals(NarrowText x, Position start, int count = -1) const = 0;
    virtual bool equals(NarrowText x, int start, int count = -1) const = 0;
    virtual bool equals(const IString* x, Position start, int count = -1) const = 0;
    virtual bool equals(const IString* x, int start, int count = -1) const = 0;
    virtual bool equalsIgnoreCase(WideText x, Position start, int count = -1) const = 0;
    virtual bool equalsIgnoreCase(WideText x, int start, int count = -1) const = 0;
    virtual bool equalsIgnoreCase(NarrowText x, Position start, int count = -1) const = 0;
    virtual bool equalsIgnoreCase(NarrowText x, int start, int count = -1) const = 0;
    virtual bool equalsIgnoreCase(const IString* x, Position start, int count = -1) const = 0;
    virtual bool equalsIgnoreCase(const IString* x, int start, int count = -1) const = 0;
    virtual bool startsWith(WideText x, Position start) const = 0;
    // There is no count here; start lets the test be made in the middle of a text, so "cd" is
    // found at index 2 of "abcd".
    virtual bool startsWith(WideText x, int start) const = 0;
    virtual bool startsWith(NarrowText x, Position start) const = 0;
    virtual bool startsWith(NarrowText x, int start) const = 0;
    virtual bool startsWith(const IString* x, Position start) const = 0;
    virtual bool startsWith(const IString* x, int start) const = 0;
    virtual bool startsWithIgnoreCase(WideText x, Position start) const = 0;
    virtual bool startsWithIgnoreCase(WideText x, int start) const = 0;
    virtual bool startsWithIgnoreCase(NarrowText x, Position start) const = 0;
    virtual bool startsWithIgnoreCase(NarrowText x, int start) const = 0;
    virtual bool startsWithIgnoreCase(const IString* x, Position start) const = 0;
    virtual bool startsWithIgnoreCase(const IString* x, int start) const = 0;
    virtual bool endsWith(WideText x) const = 0;
    virtual bool endsWith(NarrowText x) const = 0;
    virtual bool endsWith(const IString* x) const = 0;
    virtual bool endsWithIgnoreCase(WideText x) const = 0;
    virtual bool endsWithIgnoreCase(NarrowText x) const = 0;
    virtual bool endsWithIgnoreCase(const IString* x) const = 0;

    // --- searching forwards (end marker when nothing is found)
    virtual Position indexOf(uint32_t c, Position start) const = 0;
    // Answers a Position rather than a number, so a miss is tested with isEnd(), not against -1. A
    // char above 7F should go through unsigned char first: where char is signed, the byte E9 would
    // widen to FFFFFFE9 and match nothing. A literal 0 as the first argument is ambiguous between
    // the character and the pointer overloads; 0u selects the character.
    virtual Position indexOf(uint32_t c, int start) const = 0;
    // A found position can be used as it stands for a further search in this string, with no new
    // lookup of the index. A miss cannot: as an argument the end marker means the end of the text.
    virtual Position indexOf(WideText x, Position start) const = 0;
    virtual Position indexOf(WideText x, int start) const = 0;
    virtual Position indexOf(NarrowText x, Position start) const = 0;
    virtual Position indexOf(NarrowText x, int start) const = 0;
    virtual Position indexOf(const IString* x, Position start) const = 0;
    virtual Position indexOf(const IString* x, int start) const = 0;
    virtual Position indexOfIgnoreCase(uint32_t c, Position start) const = 0;
    virtual Position indexOfIgnoreCase(uint32_t c, int start) const = 0;
    virtual Position indexOfIgnoreCase(WideText x, Position start) const = 0;
    virtual Position indexOfIgnoreCase(WideText x, int start) const = 0;
    virtual Position indexOfIgnoreCase(NarrowText x, Position start) const = 0;
    virtual Position indexOfIgnoreCase(NarrowText x, int start) const = 0;
    virtual Position indexOfIgnoreCase(const IString* x, Position start) const = 0;
    virtual Position indexOfIgnoreCase(const IString* x, int start) const = 0;
    // The list is a non-const reference because its count may be written back, so a temporary
    // cannot be passed. Reusing one list for several searches saves counting the entries again.
    // which may stay null when the caller does not care which entry was found.
    virtual Position indexOfAny(WideList& list, Position start, int* which = nullptr) const = 0;
    virtual Position indexOfAny(WideList& list, int start, int* which = nullptr) const = 0;
    virtual Position indexOfAny(NarrowList& list, Position start, int* which = nullptr) const = 0;
    virtual Position indexOfAny(NarrowList& list, int start, int* which = nullptr) const = 0;
    virtual Position indexOfAny(StringList& list, Position start, int* which = nullptr) const = 0;
    virtual Position indexOfAny(StringList& list, int start, int* which = nullptr) const = 0;
    // A wide set is made of UTF-16 units, where a character above U+FFFF takes two, such as D83D
    // DE00 for U+1F600. A CodeSet can hold the same character as one element, so it is the form to
    // use for such characters.
    virtual Position indexOfAnyChar(WideSet& set, Position start, int* which = nullptr) const = 0;
    virtual Position indexOfAnyChar(WideSet& set, int start, int* which = nullptr) const = 0;
    // One byte per element limits a narrow set to the characters up to U+00FF.
    virtual Position indexOfAnyChar(NarrowSet& set, Position start, int* which = nullptr) const = 0;
    virtual Position indexOfAnyChar(NarrowSet& set, int start, int* which = nullptr) const = 0;
    virtual Position indexOfAnyChar(CodeSet& set, Position start, int* which = nullptr) const = 0;
    virtual Position indexOfAnyChar(CodeSet& set, int start, int* which = nullptr) const = 0;
    virtual Position indexOfAnyIgnoreCase(WideList& list, Position start, int* which = nullptr) const = 0;
    virtual Position indexOfAnyIgnoreCase(WideList& list, int start, int* which = nullptr) const = 0;
    virtual Position indexOfAnyIgnoreCase(NarrowList& list, Position start, int* which = nullptr) const = 0;
    virtual Position indexOfAnyIgnoreCase(NarrowList& list, int start, int* which = nullptr) const = 0;
    virtual Position indexOfAnyIgnoreCase(StringList& list, Position start, int* which = nullptr) const = 0;
    virtual Position indexOfAnyIgnoreCase(StringList& list, int start, int* which = nullptr) const = 0;
    virtual Position indexOfAnyCharIgnoreCase(WideSet& set, Position start, int* which = nullptr) const = 0;
    virtual Position indexOfAnyCharIgnoreCase(WideSet& set, int start, int* which = nullptr) const = 0;
    virtual Position indexOfAnyCharIgnoreCase(NarrowSet& set, Position start, int* which = nullptr) const = 0;
    virtual Position indexOfAnyCharIgnoreCase(NarrowSet& set, int start, int* which = nullptr) const = 0;
    virtual Position indexOfAnyCharIgnoreCase(CodeSet& set, Position start, int* which = nullptr) const = 0;
    virtual Position indexOfAnyCharIgnoreCase(CodeSet& set, int start, int* which = nullptr) const = 0;

    // --- searching backwards (from -1 or the end marker: the whole string)
    virtual Position lastIndexOf(WideText x, Position from) const = 0;
    // Since -1 means the whole string, a miss fed back in as from starts the search over from the
    // end. A loop that walks backwards through the matches has to test isEnd() on each result
    // before using it again.
    virtual Position lastIndexOf(WideText x, int from) const = 0;
    virtual Position lastIndexOf(NarrowText x, Position from) const = 0;
    virtual Position lastIndexOf(NarrowText x, int from) const = 0;
    virtual Position lastIndexOf(const IString* x, Position from) const = 0;
    virtual Position lastIndexOf(const IString* x, int from) const = 0;
    virtual Position lastIndexOf(uint32_t c, Position from) const = 0;
    // Here -1 asks for a search of everything, whereas 0 is the very start of the text. Code that
    // computes from by subtracting one from a found index must stop at index 0, or it wraps round
    // to a full search.
    virtual Position lastIndexOf(uint32_t c, int from) const = 0;
    virtual Position lastIndexOfIgnoreCase(WideText x, Position from) const = 0;
    virtual Position lastIndexOfIgnoreCase(WideText x, int from) const = 0;
    virtual Position lastIndexOfIgnoreCase(NarrowText x, Position from) const = 0;
    virtual Position lastIndexOfIgnoreCase(NarrowText x, int from) const = 0;
    virtual Position lastIndexOfIgnoreCase(const IString* x, Position from) const = 0;
    virtual Position lastIndexOfIgnoreCase(const IString* x, int from) const = 0;
    virtual Position lastIndexOfIgnoreCase(uint32_t c, Position from) const = 0;
    virtual Position lastIndexOfIgnoreCase(uint32_t c, int from) const = 0;
    // Shares the write-back of count with the forward searches, so one list can serve both
    // directions as long as its entries do not change in between.
    virtual Position lastIndexOfAny(WideList& list, Position from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAny(WideList& list, int from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAny(NarrowList& list, Position from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAny(NarrowList& list, int from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAny(StringList& list, Position from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAny(StringList& list, int from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyChar(WideSet& set, Position from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyChar(WideSet& set, int from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyChar(NarrowSet& set, Position from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyChar(NarrowSet& set, int from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyChar(CodeSet& set, Position from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyChar(CodeSet& set, int from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyIgnoreCase(WideList& list, Position from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyIgnoreCase(WideList& list, int from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyIgnoreCase(NarrowList& list, Position from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyIgnoreCase(NarrowList& list, int from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyIgnoreCase(StringList& list, Position from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyIgnoreCase(StringList& list, int from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyCharIgnoreCase(WideSet& set, Position from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyCharIgnoreCase(WideSet& set, int from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyCharIgnoreCase(NarrowSet& set, Position from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyCharIgnoreCase(NarrowSet& set, int from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyCharIgnoreCase(CodeSet& set, Position from, int* which = nullptr) const = 0;
    virtual Position lastIndexOfAnyCharIgnoreCase(CodeSet& set, int from, int* which = nullptr) const = 0;

    // --- slices and edits
    virtual P<IString> substring(Position from, Position to) const = 0;
    // to is a place and not a length, unlike the count of replaceRange: from 2 to 5 spans three
    // characters.
    virtual P<IString> substring(int from, int to) const = 0;
    // This string stays as it was and the longer text is the result, so a call whose result is
    // dropped has no effect on the text.
    virtual P<IString> append(WideText x) const = 0;
    virtual P<IString> append(NarrowText x) const = 0;
    virtual P<IString> append(const IString* x) const = 0;
    virtual P<IString> prepend(WideText x) const = 0;
    virtual P<IString> prepend(NarrowText x) const = 0;
    virtual P<IString> prepend(const IString* x) const = 0;
    virtual P<IString> replaceRange(Position at, int count, WideText x) const = 0;
    // at and count describe the characters that give way to x, counted in characters and not
    // bytes: on "abcd" with at 1 and count 2, the text "X" gives "aXd".
    virtual P<IString> replaceRange(int at, int count, WideText x) const = 0;
    virtual P<IString> replaceRange(Position at, int count, NarrowText x) const = 0;
    virtual P<IString> replaceRange(int at, int count, NarrowText x) const = 0;
    virtual P<IString> replaceRange(Position at, int count, const IString* x) const = 0;
    virtual P<IString> replaceRange(int at, int count, const IString* x) const = 0;

    // --- tokens (a null reference when pos is already the end marker)
    virtual P<IString> nextToken(Position& pos, WideText separator) const = 0;
    // pos carries the state between calls: begin with kStart and call until the result is a null
    // reference. The last token leaves the end marker in pos, so "a,b" cut at "," gives "a", then
    // "b", then the null reference. That null reference is an empty P, not the null string, so
    // test the P itself before calling anything on it.
    virtual P<IString> nextToken(Position& pos, NarrowText separator) const = 0;
    virtual P<IString> nextToken(Position& pos, const IString* separator) const = 0;
    // The position that drives the loop belongs to this string, so all calls of one loop must be
    // made on the same string object, though the separator may differ from call to call.
    virtual P<IString> nextToken(Position& pos, uint32_t separator) const = 0;
    virtual P<IString> nextTokenIgnoreCase(Position& pos, WideText separator) const = 0;
    virtual P<IString> nextTokenIgnoreCase(Position& pos, NarrowText separator) const = 0;
    virtual P<IString> nextTokenIgnoreCase(Position& pos, const IString* separator) const = 0;
    virtual P<IString> nextTokenIgnoreCase(Position& pos, uint32_t separator) const = 0;
    // which and pos are both written by the call, so use which before the next token is fetched if
    // it matters what ended this one.
    virtual P<IString> nextTokenAny(Position& pos, WideList& list, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAny(Position& pos, NarrowList& list, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAny(Position& pos, StringList& list, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAnyChar(Position& pos, WideSet& set, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAnyChar(Position& pos, NarrowSet& set, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAnyChar(Position& pos, CodeSet& set, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAnyIgnoreCase(Position& pos, WideList& list, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAnyIgnoreCase(Position& pos, NarrowList& list, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAnyIgnoreCase(Position& pos, StringList& list, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAnyCharIgnoreCase(Position& pos, WideSet& set, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAnyCharIgnoreCase(Position& pos, NarrowSet& set, int* which = nullptr) const = 0;
    virtual P<IString> nextTokenAnyCharIgnoreCase(Position& pos, CodeSet& set, int* which = nullptr) const = 0;

    // --- counting
    virtual int count(WideText x) const = 0;
    virtual int count(NarrowText x) const = 0;
    virtual int count(const IString* x) const = 0;
    // Takes a code point, so the char rule of indexOf holds here too: widen a byte above 7F
    // through unsigned char.
    virtual int count(uint32_t c) const = 0;
    virtual int countIgnoreCase(WideText x) const = 0;
    virtual int countIgnoreCase(NarrowText x) const = 0;
    virtual int countIgnoreCase(const IString* x) const = 0;
    virtual int countIgnoreCase(uint32_t c) const = 0;
    // The list is taken by non-const reference although nothing is searched for afterwards,
    // because its own count may still be filled in.
    virtual int countAny(WideList& list) const = 0;
    virtual int countAny(NarrowList& list) const = 0;
    virtual int countAny(StringList& list) const = 0;
    virtual int countAnyChar(WideSet& set) const = 0;
    virtual int countAnyChar(NarrowSet& set) const = 0;
    virtual int countAnyChar(CodeSet& set) const = 0;
    virtual int countAnyIgnoreCase(WideList& list) const = 0;
    virtual int countAnyIgnoreCase(NarrowList& list) const = 0;
    virtual int countAnyIgnoreCase(StringList& list) const = 0;
    virtual int countAnyCharIgnoreCase(WideSet& set) const = 0;
    virtual int countAnyCharIgnoreCase(NarrowSet& set) const = 0;
    virtual int countAnyCharIgnoreCase(CodeSet& set) const = 0;

    // --- trimming (slices; an empty Latin-1 string when nothing is left)
    virtual P<IString> trim(uint32_t c) const = 0;
    // The slice holds the string it came from, so a few characters trimmed out of a large text
    // keep the whole text in memory. Where that matters, make a copy of the result and let the
    // slice go.
    virtual P<IString> trimIgnoreCase(uint32_t c) const = 0;
    virtual P<IString> trimStart(uint32_t c) const = 0;
    virtual P<IString> trimStartIgnoreCase(uint32_t c) const = 0;
    // After cutting at the end, the bytes that follow the slice are still text of the original.
    // Its buffer must not be read as zero-terminated without asking isTerminated();
    // getTerminated() gives a string that can be.
    virtual P<IString> trimEnd(uint32_t c) const = 0;
    virtual P<IString> trimEndIgnoreCase(uint32_t c) const = 0;
    // Works on single characters of the set and not on a text: trimming with the set "ab" takes
    // "a" and "b" off in any order, so "abbaXb" becomes "X".
    virtual P<IString> trimAny(WideSet& set) const = 0;
    virtual P<IString> trimAny(NarrowSet& set) const = 0;
    virtual P<IString> trimAny(CodeSet& set) const = 0;
    virtual P<IString> trimAnyIgnoreCase(WideSet& set) const = 0;
    virtual P<IString> trimAnyIgnoreCase(NarrowSet& set) const = 0;
    virtual P<IString> trimAnyIgnoreCase(CodeSet& set) const = 0;
    virtual P<IString> trimAnyStart(WideSet& set) const = 0;
    virtual P<IString> trimAnyStart(NarrowSet& set) const = 0;
    virtual P<IString> trimAnyStart(CodeSet& set) const = 0;
    virtual P<IString> trimAnyStartIgnoreCase(WideSet& set) const = 0;
    virtual P<IString> trimAnyStartIgnoreCase(NarrowSet& set) const = 0;
    virtual P<IString> trimAnyStartIgnoreCase(CodeSet& set) const = 0;
    virtual P<IString> trimAnyEnd(WideSet& set) const = 0;
    virtual P<IString> trimAnyEnd(NarrowSet& set) const = 0;
    virtual P<IString> trimAnyEnd(CodeSet& set) const = 0;
    virtual P<IString> trimAnyEndIgnoreCase(WideSet& set) const = 0;
    virtual P<IString> trimAnyEndIgnoreCase(NarrowSet& set) const = 0;
    virtual P<IString> trimAnyEndIgnoreCase(CodeSet& set) const = 0;

    // --- replacing (this same object when nothing changes)
    virtual P<IString> replaceAll(WideText x, WideText y) const = 0;
    // Getting this same object back means that comparing the result's pointer with the original
    // shows whether a change was made. It also means that the result may share its buffer and its
    // lack of a terminator with the original.
    virtual P<IString> replaceAll(NarrowText x, NarrowText y) const = 0;
    virtual P<IString> replaceAll(const IString* x, const IString* y) const = 0;
    // Replaces one character by one, so the character count stays the same, but in UTF-8 the byte
    // count need not: "e" takes one byte and "é" two. Positions kept from the original are not
    // valid for the result.
    virtual P<IString> replaceAll(uint32_t c, uint32_t d) const = 0;
    virtual P<IString> replaceAllIgnoreCase(WideText x, WideText y) const = 0;
    virtual P<IString> replaceAllIgnoreCase(NarrowText x, NarrowText y) const = 0;
    virtual P<IString> replaceAllIgnoreCase(const IString* x, const IString* y) const = 0;
    virtual P<IString> replaceAllIgnoreCase(uint32_t c, uint32_t d) const = 0;
    virtual P<IString> replaceAny(WideList& list, WideText y) const = 0;
    virtual P<IString> replaceAny(NarrowList& list, NarrowText y) const = 0;
    virtual P<IString> replaceAny(StringList& list, const IString* y) const = 0;
    // The replacement is a string object for each kind of set, so the encoding of y does not have
    // to match that of the set.
    virtual P<IString> replaceAnyChar(WideSet& set, const IString* y) const = 0;
    virtual P<IString> replaceAnyChar(NarrowSet& set, const IString* y) const = 0;
    virtual P<IString> replaceAnyChar(CodeSet& set, const IString* y) const = 0;
    // A replacement written as a literal 0 would be ambiguous with the string overload, as 0 also
    // converts to a null pointer; write 0u for the character.
    virtual P<IString> replaceAnyChar(WideSet& set, uint32_t d) const = 0;
    virtual P<IString> replaceAnyChar(NarrowSet& set, uint32_t d) const = 0;
    virtual P<IString> replaceAnyChar(CodeSet& set, uint32_t d) const = 0;
    virtual P<IString> replaceAnyIgnoreCase(WideList& list, WideText y) const = 0;
    virtual P<IString> replaceAnyIgnoreCase(NarrowList& list, NarrowText y) const = 0;
    virtual P<IString> replaceAnyIgnoreCase(StringList& list, const IString* y) const = 0;
    virtual P<IString> replaceAnyCharIgnoreCase(WideSet& set, const IString* y) const = 0;
    virtual P<IString> replaceAnyCharIgnoreCase(NarrowSet& set, const IString* y) const = 0;
    virtual P<IString> replaceAnyCharIgnoreCase(CodeSet& set, const IString* y) const = 0;
    virtual P<IString> replaceAnyCharIgnoreCase(WideSet& set, uint32_t d) const = 0;
    virtual P<IString> replaceAnyCharIgnoreCase(NarrowSet& set, uint32_t d) const = 0;
    virtual P<IString> replaceAnyCharIgnoreCase(CodeSet& set, uint32_t d) const = 0;

    // --- case mapping (this same object when nothing changes)
    virtual P<IString> toLowerCase() const = 0;
    virtual P<IString> toUpperCase() const = 0;

    // --- the object itself
    virtual bool isNull() const = 0;
    virtual uint32_t getEncodingId() const = 0;
    // Compares ids without handing out a counted reference, so it is the cheaper test when only a
    // yes or no is wanted.
    virtual bool hasEncoding(uint32_t id) const = 0;
    virtual P<ICharEncoding> getEncoding() const = 0;
    // In characters, while getByteLength() is in bytes: "é" in UTF-8 has length 1 and byte length
    // 2. Sizing a buffer from this value is right only in encodings with one byte per character.
    virtual int32_t length() const = 0;
    virtual bool isEmpty() const = 0;
    // Ask this before passing getBuffer() to code that looks for a zero. Slices and counted
    // buffers need not have one after their last character.
    virtual bool isTerminated() const = 0;
    virtual P<IString> getTerminated() const = 0;
    // The bytes are in the string's own encoding, so check getEncodingId() before casting to a
    // unit type. The pointer carries no reference and is good only while the string object lives.
    virtual const void* getBuffer() const = 0;
    // The bound to use when the buffer is read without a terminator. It counts bytes even for wide
    // text, so three letters in UTF-16 give 6.
    virtual int32_t getByteLength() const = 0;
};

// Declared ahead because CString names it as a friend; that gives it direct access to the buffer
// fields.
struct StringOps;

// The one implementation of every string operation; the subclasses only choose the encoding.
class CString : public CObject, public virtual IString {
public:
    // Decides who answers for the buffer. With kCopy the caller may free its text at once; with
    // kAdopt it must not free it any more; with kReference it must keep it alive and unchanged for
    // as long as the string, or a slice of it, is in use. The constructors take the mode as an int
    // next to other ints, so a misplaced argument still compiles.
    enum BufferMode { kCopy = 0, kAdopt = 1, kReference = 2 };

    // byteLength -1: zero-terminated; length -1: counted. An adopted buffer must come from new[].
    CString(const void* buffer, int byteLength, int length, bool terminated, const P<ICharEncoding>& encoding,
            int mode);
    // Latin-1 text; terminated when byteLength is -1.
    CString(const char* buffer, int byteLength, int mode);
    // Always a terminated copy that owns its buffer.
    CString(const CString& other);
    // The text of source re-encoded into target; characters target cannot store are dropped.
    CString(const IString* source, const P<ICharEncoding>& target);
    // Overrides a virtual destructor, so releasing a string through an interface pointer also runs
    // the destructor of its actual class.
    ~CString() override;
    // A string object may be held by many references at once, and assigning to it would change the
    // text under each of them. String gets its assignment by swapping or replacing its pointer
    // instead.
    CString& operator=(const CString&) = delete;

    // Takes an IBase like the interface does, so the argument cannot be taken for a string without
    // a check.
    int compareTo(IBase* other) const override;

    // Overloads of one name have to be declared here together: a name declared in CString hides
    // those of IString, and a pure virtual function left out would make each string class
    // abstract.
    Position getPosition(int index) const override;
    Position movePosition(Position pos, int delta) const override;
    bool canMoveBackwards() const override;
    uint32_t nextChar(Position& pos) const override;
    uint32_t previousChar(Position& pos) const override;
    uint32_t charAt(int index) const override;
    uint32_t charAt(Position pos) const override;
    uint32_t charAtChecked(int index) const override;
    uint32_t charAtChecked(Position pos) const override;
    int32_t hashCode() const override;

    // Default arguments are chosen by the static type of the pointer, not by the object, so the -1
    // here must stay equal to the one in IString. Otherwise the same call would behave differently
    // through CString and through IString.
    int compare(WideText x, Position start, int count = -1) const override;
    int compare(WideText x, int start, int count = -1) const override;
    int compare(NarrowText x, Position start, int count = -1) const override;
    int compare(NarrowText x, int start, int count = -1) const override;
    int compare(const IString* x, Position start, int count = -1) const override;
    int compare(const IString* x, int start, int count = -1) const override;
    int compareIgnoreCase(WideText x, Position start, int count = -1) const override;
    int compareIgnoreCase(WideText x, int start, int count = -1) const override;
    int compareIgnoreCase(NarrowText x, Position start, int count = -1) const override;
    int compareIgnoreCase(NarrowText x, int start, int count = -1) const override;
    int compareIgnoreCase(const IString* x, Position start, int count = -1) const override;
    int compareIgnoreCase(const IString* x, int start, int count = -1) const override;
    int collate(WideText x) const override;
    int collate(NarrowText x) const override;
    int collate(const IString* x) const override;
    int collateIgnoreCase(WideText x) const override;
    int collateIgnoreCase(NarrowText x) const override;
    int collateIgnoreCase(const IString* x) const override;
    bool equals(WideText x, Position start, int count = -1) const override;
    bool equals(WideText x, int start, int count = -1) const override;
    bool equals(NarrowText x, Position start, int count = -1) const override;
    bool equals(NarrowText x, int start, int count = -1) const override;
    bool equals(const IString* x, Position start, int count = -1) const override;
    bool equals(const IString* x, int start, int count = -1) const override;
    bool equalsIgnoreCase(WideText x, Position start, int count = -1) const override;
    bool equalsIgnoreCase(WideText x, int start, int count = -1) const override;
    bool equalsIgnoreCase(NarrowText x, Position start, int count = -1) const override;
    bool equalsIgnoreCase(NarrowText x, int start, int count = -1) const override;
    bool equalsIgnoreCase(const IString* x, Position start, int count = -1) const override;
    bool equalsIgnoreCase(const IString* x, int start, int count = -1) const override;
    bool startsWith(WideText x, Position start) const override;
    bool startsWith(WideText x, int start) const override;
    bool startsWith(NarrowText x, Position start) const override;
    bool startsWith(NarrowText x, int start) const override;
    bool startsWith(const IString* x, Position start) const override;
    bool startsWith(const IString* x, int start) const override;
    bool startsWithIgnoreCase(WideText x, Position start) const override;
    bool startsWithIgnoreCase(WideText x, int start) const override;
    bool startsWithIgnoreCase(NarrowText x, Position start) const override;
    bool startsWithIgnoreCase(NarrowText x, int start) const override;
    bool startsWithIgnoreCase(const IString* x, Position start) const override;
    bool startsWithIgnoreCase(const IString* x, int start) const override;
    bool endsWith(WideText x) const override;
    bool endsWith(NarrowText x) const override;
    bool endsWith(const IString* x) const override;
    bool endsWithIgnoreCase(WideText x) const override;
    bool endsWithIgnoreCase(NarrowText x) const override;
    bool endsWithIgnoreCase(const IString* x) const override;

    Position indexOf(uint32_t c, Position start) const override;
    Position indexOf(uint32_t c, int start) const override;
    Position indexOf(WideText x, Position start) const override;
    Position indexOf(WideText x, int start) const override;
    Position indexOf(NarrowText x, Position start) const override;
    Position indexOf(NarrowText x, int start) const override;
    Position indexOf(const IString* x, Position start) const override;
    Position indexOf(const IString* x, int start) const override;
    Position indexOfIgnoreCase(uint32_t c, Position start) const override;
    Position indexOfIgnoreCase(uint32_t c, int start) const override;
    Position indexOfIgnoreCase(WideText x, Position start) const override;
    Position indexOfIgnoreCase(WideText x, int start) const override;
    Position indexOfIgnoreCase(NarrowText x, Position start) const override;
    Position indexOfIgnoreCase(NarrowText x, int start) const override;
    Position indexOfIgnoreCase(const IString* x, Position start) const override;
    Position indexOfIgnoreCase(const IString* x, int start) const override;
    // The null default of which is repeated for the same reason as the default of count: callers
    // can come through either class.
    Position indexOfAny(WideList& list, Position start, int* which = nullptr) const override;
    Position indexOfAny(WideList& list, int start, int* which = nullptr) const override;
    Position indexOfAny(NarrowList& list, Position start, int* which = nullptr) const override;
    Position indexOfAny(NarrowList& list, int start, int* which = nullptr) const override;
    Position indexOfAny(StringList& list, Position start, int* which = nullptr) const override;
    Position indexOfAny(StringList& list, int start, int* which = nullptr) const override;
    Position indexOfAnyChar(WideSet& set, Position start, int* which = nullptr) const override;
    Position indexOfAnyChar(WideSet& set, int start, int* which = nullptr) const override;
    Position indexOfAnyChar(NarrowSet& set, Position start, int* which = nullptr) const override;
    Position indexOfAnyChar(NarrowSet& set, int start, int* which = nullptr) const override;
    Position indexOfAnyChar(CodeSet& set, Position start, int* which = nullptr) const override;
    Position indexOfAnyChar(CodeSet& set, int start, int* which = nullptr) const override;
    Position indexOfAnyIgnoreCase(WideList& list, Position start, int* which = nullptr) const override;
    Position indexOfAnyIgnoreCase(WideList& list, int start, int* which = nullptr) const override;
    Position indexOfAnyIgnoreCase(NarrowList& list, Position start, int* which = nullptr) const override;
    Position indexOfAnyIgnoreCase(NarrowList& list, int start, int* which = nullptr) const override;
    Position indexOfAnyIgnoreCase(StringList& list, Position start, int* which = nullptr) const override;
    Position indexOfAnyIgnoreCase(StringList& list, int start, int* which = nullptr) const override;
    Position indexOfAnyCharIgnoreCase(WideSet& set, Position start, int* which = nullptr) const override;
    Position indexOfAnyCharIgnoreCase(WideSet& set, int start, int* which = nullptr) const override;
    Position indexOfAnyCharIgnoreCase(NarrowSet& set, Position start, int* which = nullptr) const override;
    Position indexOfAnyCharIgnoreCase(NarrowSet& set, int start, int* which = nullptr) const override;
    Position indexOfAnyCharIgnoreCase(CodeSet& set, Position start, int* which = nullptr) const override;
    Position indexOfAnyCharIgnoreCase(CodeSet& set, int start, int* which = nullptr) const override;

    Position lastIndexOf(WideText x, Position from) const override;
    Position lastIndexOf(WideText x, int from) const override;
    Position lastIndexOf(NarrowText x, Position from) const override;
    Position lastIndexOf(NarrowText x, int from) const override;
    Position lastIndexOf(const IString* x, Position from) const override;
    Position lastIndexOf(const IString* x, int from) const override;
    Position lastIndexOf(uint32_t c, Position from) const override;
    Position lastIndexOf(uint32_t c, int from) const override;
    Position lastIndexOfIgnoreCase(WideText x, Position from) const override;
    Position lastIndexOfIgnoreCase(WideText x, int from) const override;
    Position lastIndexOfIgnoreCase(NarrowText x, Position from) const override;
    Position lastIndexOfIgnoreCase(NarrowText x, int from) const override;
    Position lastIndexOfIgnoreCase(const IString* x, Position from) const override;
    Position lastIndexOfIgnoreCase(const IString* x, int from) const override;
    Position lastIndexOfIgnoreCase(uint32_t c, Position from) const override;
    Position lastIndexOfIgnoreCase(uint32_t c, int from) const override;
    Position lastIndexOfAny(WideList& list, Position from, int* which = nullptr) const override;
    Position lastIndexOfAny(WideList& list, int from, int* which = nullptr) const override;
    Position lastIndexOfAny(NarrowList& list, Position from, int* which = nullptr) const override;
    Position lastIndexOfAny(NarrowList& list, int from, int* which = nullptr) const override;
    Position lastIndexOfAny(StringList& list, Position from, int* which = nullptr) const override;
    Position lastIndexOfAny(StringList& list, int from, int* which = nullptr) const override;
    Position lastIndexOfAnyChar(WideSet& set, Position from, int* which = nullptr) const override;
    Position lastIndexOfAnyChar(WideSet& set, int from, int* which = nullptr) const override;
    Position lastIndexOfAnyChar(NarrowSet& set, Position from, int* which = nullptr) const override;
    Position lastIndexOfAnyChar(NarrowSet& set, int from, int* which = nullptr) const override;
    Position lastIndexOfAnyChar(CodeSet& set, Position from, int* which = nullptr) const override;
    Position lastIndexOfAnyChar(CodeSet& set, int from, int* which = nullptr) const override;
    Position lastIndexOfAnyIgnoreCase(WideList& list, Position from, int* which = nullptr) const override;
    Position lastIndexOfAnyIgnoreCase(WideList& list, int from, int* which = nullptr) const override;
    Position lastIndexOfAnyIgnoreCase(NarrowList& list, Position from, int* which = nullptr) const override;
    Position lastIndexOfAnyIgnoreCase(NarrowList& list, int from, int* which = nullptr) const override;
    Position lastIndexOfAnyIgnoreCase(StringList& list, Position from, int* which = nullptr) const override;
    Position lastIndexOfAnyIgnoreCase(StringList& list, int from, int* which = nullptr) const override;
    Position lastIndexOfAnyCharIgnoreCase(WideSet& set, Position from, int* which = nullptr) const override;
    Position lastIndexOfAnyCharIgnoreCase(WideSet& set, int from, int* which = nullptr) const override;
    Position lastIndexOfAnyCharIgnoreCase(NarrowSet& set, Position from, int* which = nullptr) const override;
    Position lastIndexOfAnyCharIgnoreCase(NarrowSet& set, int from, int* which = nullptr) const override;
    Position lastIndexOfAnyCharIgnoreCase(CodeSet& set, Position from, int* which = nullptr) const override;
    Position lastIndexOfAnyCharIgnoreCase(CodeSet& set, int from, int* which = nullptr) const override;

    // The result is typed IString because it need not be of the class of this object; a slice, for
    // one, is a CStringSlice whatever class the original has.
    P<IString> substring(Position from, Position to) const override;
    P<IString> substring(int from, int to) const override;
    P<IString> append(WideText x) const override;
    P<IString> append(NarrowText x) const override;
    P<IString> append(const IString* x) const override;
    P<IString> prepend(WideText x) const override;
    P<IString> prepend(NarrowText x) const override;
    P<IString> prepend(const IString* x) const override;
    P<IString> replaceRange(Position at, int count, WideText x) const override;
    P<IString> replaceRange(int at, int count, WideText x) const override;
    P<IString> replaceRange(Position at, int count, NarrowText x) const override;
    P<IString> replaceRange(int at, int count, NarrowText x) const override;
    P<IString> replaceRange(Position at, int count, const IString* x) const override;
    P<IString> replaceRange(int at, int count, const IString* x) const override;

    // Progress lives in pos and not in the object, so the method can be const and several loops
    // can cut the same string at once, each with its own position.
    P<IString> nextToken(Position& pos, WideText separator) const override;
    P<IString> nextToken(Position& pos, NarrowText separator) const override;
    P<IString> nextToken(Position& pos, const IString* separator) const override;
    P<IString> nextToken(Position& pos, uint32_t separator) const override;
    P<IString> nextTokenIgnoreCase(Position& pos, WideText separator) const override;
    P<IString> nextTokenIgnoreCase(Position& pos, NarrowText separator) const override;
    P<IString> nextTokenIgnoreCase(Position& pos, const IString* separator) const override;
    P<IString> nextTokenIgnoreCase(Position& pos, uint32_t separator) const override;
    P<IString> nextTokenAny(Position& pos, WideList& list, int* which = nullptr) const override;
    P<IString> nextTokenAny(Position& pos, NarrowList& list, int* which = nullptr) const override;
    P<IString> nextTokenAny(Position& pos, StringList& list, int* which = nullptr) const override;
    P<IString> nextTokenAnyChar(Position& pos, WideSet& set, int* which = nullptr) const override;
    P<IString> nextTokenAnyChar(Position& pos, NarrowSet& set, int* which = nullptr) const override;
    P<IString> nextTokenAnyChar(Position& pos, CodeSet& set, int* which = nullptr) const override;
    P<IString> nextTokenAnyIgnoreCase(Position& pos, WideList& list, int* which = nullptr) const override;
    P<IString> nextTokenAnyIgnoreCase(Position& pos, NarrowList& list, int* which = nullptr) const override;
    P<IString> nextTokenAnyIgnoreCase(Position& pos, StringList& list, int* which = nullptr) const override;
    P<IString> nextTokenAnyCharIgnoreCase(Position& pos, WideSet& set, int* which = nullptr) const override;
    P<IString> nextTokenAnyCharIgnoreCase(Position& pos, NarrowSet& set, int* which = nullptr) const override;
    P<IString> nextTokenAnyCharIgnoreCase(Position& pos, CodeSet& set, int* which = nullptr) const override;

    int count(WideText x) const override;
    int count(NarrowText x) const override;
    int count(const IString* x) const override;
    int count(uint32_t c) const override;
    int countIgnoreCase(WideText x) const override;
    int countIgnoreCase(NarrowText x) const override;
    int countIgnoreCase(const IString* x) const override;
    int countIgnoreCase(uint32_t c) const override;
    int countAny(WideList& list) const override;
    int countAny(NarrowList& list) const override;
    int countAny(StringList& list) const override;
    int countAnyChar(WideSet& set) const override;
    int countAnyChar(NarrowSet& set) const override;
    int countAnyChar(CodeSet& set) const override;
    int countAnyIgnoreCase(WideList& list) const override;
    int countAnyIgnoreCase(NarrowList& list) const override;
    int countAnyIgnoreCase(StringList& list) const override;
    int countAnyCharIgnoreCase(WideSet& set) const override;
    int countAnyCharIgnoreCase(NarrowSet& set) const override;
    int countAnyCharIgnoreCase(CodeSet& set) const override;

    // When nothing is left the result is Latin-1 even if this string is not. Code that trims a
    // wide string and then casts getBuffer() to char16_t must check the encoding again.
    P<IString> trim(uint32_t c) const override;
    P<IString> trimIgnoreCase(uint32_t c) const override;
    P<IString> trimStart(uint32_t c) const override;
    P<IString> trimStartIgnoreCase(uint32_t c) const override;
    P<IString> trimEnd(uint32_t c) const override;
    P<IString> trimEndIgnoreCase(uint32_t c) const override;
    P<IString> trimAny(WideSet& set) const override;
    P<IString> trimAny(NarrowSet& set) const override;
    P<IString> trimAny(CodeSet& set) const override;
    P<IString> trimAnyIgnoreCase(WideSet& set) const override;
    P<IString> trimAnyIgnoreCase(NarrowSet& set) const override;
    P<IString> trimAnyIgnoreCase(CodeSet& set) const override;
    P<IString> trimAnyStart(WideSet& set) const override;
    P<IString> trimAnyStart(NarrowSet& set) const override;
    P<IString> trimAnyStart(CodeSet& set) const override;
    P<IString> trimAnyStartIgnoreCase(WideSet& set) const override;
    P<IString> trimAnyStartIgnoreCase(NarrowSet& set) const override;
    P<IString> trimAnyStartIgnoreCase(CodeSet& set) const override;
    P<IString> trimAnyEnd(WideSet& set) const override;
    P<IString> trimAnyEnd(NarrowSet& set) const override;
    P<IString> trimAnyEnd(CodeSet& set) const override;
    P<IString> trimAnyEndIgnoreCase(WideSet& set) const override;
    P<IString> trimAnyEndIgnoreCase(NarrowSet& set) const override;
    P<IString> trimAnyEndIgnoreCase(CodeSet& set) const override;

    // When nothing was replaced, the result is one more reference to this object, so the caller
    // can release it like any other result.
    P<IString> replaceAll(WideText x, WideText y) const override;
    P<IString> replaceAll(NarrowText x, NarrowText y) const override;
    P<IString> replaceAll(const IString* x, const IString* y) const override;
    P<IString> replaceAll(uint32_t c, uint32_t d) const override;
    P<IString> replaceAllIgnoreCase(WideText x, WideText y) const override;
    P<IString> replaceAllIgnoreCase(NarrowText x, NarrowText y) const override;
    P<IString> replaceAllIgnoreCase(const IString* x, const IString* y) const override;
    P<IString> replaceAllIgnoreCase(uint32_t c, uint32_t d) const override;
    P<IString> replaceAny(WideList& list, WideText y) const override;
    P<IString> replaceAny(NarrowList& list, NarrowText y) const override;
    P<IString> replaceAny(StringList& list, const IString* y) const override;
    P<IString> replaceAnyChar(WideSet& set, const IString* y) const override;
    P<IString> replaceAnyChar(NarrowSet& set, const IString* y) const override;
    P<IString> replaceAnyChar(CodeSet& set, const IString* y) const override;
    P<IString> replaceAnyChar(WideSet& set, uint32_t d) const override;
    P<IString> replaceAnyChar(NarrowSet& set, uint32_t d) const override;
    P<IString> replaceAnyChar(CodeSet& set, uint32_t d) const override;
    P<IString> replaceAnyIgnoreCase(WideList& list, WideText y) const override;
    P<IString> replaceAnyIgnoreCase(NarrowList& list, NarrowText y) const override;
    P<IString> replaceAnyIgnoreCase(StringList& list, const IString* y) const override;
    P<IString> replaceAnyCharIgnoreCase(WideSet& set, const IString* y) const override;
    P<IString> replaceAnyCharIgnoreCase(NarrowSet& set, const IString* y) const override;
    P<IString> replaceAnyCharIgnoreCase(CodeSet& set, const IString* y) const override;
    P<IString> replaceAnyCharIgnoreCase(WideSet& set, uint32_t d) const override;
    P<IString> replaceAnyCharIgnoreCase(NarrowSet& set, uint32_t d) const override;
    P<IString> replaceAnyCharIgnoreCase(CodeSet& set, uint32_t d) const override;

    // A text that is already in the wanted case comes back as this object, so the call need not
    // cost a copy.
    P<IString> toLowerCase() const override;
    P<IString> toUpperCase() const override;

    // TNullString overrides this with true. Being null is thus a property of an object and not of
    // a pointer, and null strings can be used through the same interface as others.
    bool isNull() const override { return false; }
    // Reads through m_encoding without a test, so each constructor has to leave an encoding in
    // place.
    uint32_t getEncodingId() const override { return m_encoding->getId(); }
    // Two different encoding objects with the same id count as the same encoding, since ids and
    // not pointers are compared.
    bool hasEncoding(uint32_t id) const override { return m_encoding->getId() == id; }
    // Answers a P by value, so the caller holds its own reference and may keep the encoding after
    // the string is gone.
    P<ICharEncoding> getEncoding() const override { return m_encoding; }
    // A stored number, so asking is cheap even in encodings where counting would mean walking
    // through the bytes.
    int32_t length() const override { return m_length; }
    bool isEmpty() const override { return m_length == 0; }
    bool isTerminated() const override { return m_terminated; }
    P<IString> getTerminated() const override;
    // No copy and no new reference: the caller must keep the string object for as long as it uses
    // the pointer.
    const void* getBuffer() const override { return m_buffer; }
    int32_t getByteLength() const override { return m_byteLength; }

protected:
    friend struct StringOps;

    // A new reference to this object.
    P<IString> self() const;

    // Kept as bytes in every encoding so that Position::byteOffset can be applied directly; wider
    // units are a matter of casting. The memory may belong to this object, to a caller or to
    // another string, as m_ownsBuffer and the slice owner tell.
    const uint8_t* m_buffer = nullptr;
    // Goes with m_buffer and bounds all reading of it. It must describe the same stretch of text
    // as m_length, since places are kept in bytes and characters at once.
    int32_t m_byteLength = 0;
    // A promise to readers such as c_str() that a zero unit ends the text. Setting it for a slice
    // from the middle of a text would let them run on into the rest.
    bool m_terminated = false;
    // Must be false when the memory is someone else's, as with referred text and slices, because
    // freeing it there would take it from its real owner. True requires memory from new[].
    bool m_ownsBuffer = false;
    // Fixes how the bytes are read. It is a counted reference, so the encoding object lives at
    // least as long as the string.
    P<ICharEncoding> m_encoding;
    // In characters. A wrong value given to a constructor would not show up in the bytes, but
    // would in length() and isEmpty(), which simply answer this field.
    int32_t m_length = 0;
};

// Views part of another string's bytes without copying them; holding owner keeps them alive.
class CStringSlice : public CString {
public:
    // buffer points into the bytes of owner, and byteLength and length must describe the same
    // stretch. For "bcd" out of the Latin-1 text "abcde", pass the owner's buffer plus 1, then 3
    // and 3; in UTF-16 the offset is 2 and the byte length 6.
    CStringSlice(const uint8_t* buffer, int byteLength, int length, const P<ICharEncoding>& encoding,
                 const P<IString>& owner);
    // m_owner is released before the CString destructor runs, as derived members go first. The
    // bytes may be gone by then, so the base part must not touch the buffer of a slice.
    ~CStringSlice() override;

private:
    // Keeps the viewed bytes valid. If the owner is itself a slice, its own m_owner holds the next
    // string, so the chain reaches down to the one that has the memory.
    P<IString> m_owner;
};

// ---- the per-encoding string classes (byte length -1: zero-terminated; count -1: counted)

class CUTF8String : public CString {
public:
    using Element = uint8_t;
    // Tells TNullString which constructor shape to call: false means text, byte length, character
    // count and mode; true means text, one count and mode.
    static constexpr bool kCountForm = false;
    // The two lengths differ once a character needs more than one byte: for the bytes C3 A9, pass
    // 2 and 1.
    CUTF8String(const uint8_t* text, int byteLength, int charCount, int mode);
    // Explicit, so that passing an IString pointer where a CUTF8String is wanted does not quietly
    // build a new string.
    explicit CUTF8String(const IString* source);
};

// UTF-16 handed over as plain bytes, for text that comes from a file or a stream; CWCharString is
// the class for text already held in char16_t units.
class CUTF16String : public CString {
public:
    using Element = uint8_t;
    static constexpr bool kCountForm = false;
    // byteLength counts bytes, two for each unit: "ab" has a byte length of 4 and a character
    // count of 2.
    CUTF16String(const uint8_t* text, int byteLength, int charCount, int mode);
    explicit CUTF16String(const IString* source);
};

// Wide text: UTF-16 in char16_t units.
class CWCharString : public CString {
public:
    using Element = char16_t;
    static constexpr bool kCountForm = false;
    // byteLength is in bytes although the pointer is to 16-bit units, so three letters need 6
    // here. Passing the number of units would cut the text in half.
    CWCharString(const char16_t* text, int byteLength, int charCount, int mode);
    explicit CWCharString(const IString* source);
};

// Each character takes exactly one unit, which is why a single count is enough to construct it;
// its byte length is four times that count.
class CUTF32String : public CString {
public:
    using Element = uint32_t;
    // True selects the three-argument constructor in TNullString.
    static constexpr bool kCountForm = true;
    // count: 32-bit units, also the character count.
    CUTF32String(const uint32_t* text, int count, int mode);
    explicit CUTF32String(const IString* source);
};

// One byte per character, so byte offset and character index are the same number and a single
// length describes the text.
class CLatin1String : public CString {
public:
    using Element = char;
    static constexpr bool kCountForm = true;
    // length: bytes, also the character count.
    CLatin1String(const char* text, int length, int mode);
    // Latin-1 ends at U+00FF, so text from a richer encoding may not fit whole. Explicit, so that
    // such a conversion has to be asked for.
    explicit CLatin1String(const IString* source);
};

// Text in the system code page.
class CCPString : public CString {
public:
    using Element = char;
    // False because a code page may use more than one byte for a character, which makes the byte
    // length and the character count two separate values.
    static constexpr bool kCountForm = false;
    CCPString(const char* text, int byteLength, int charCount, int mode);
    // What can be stored depends on the code page of the machine, so the same source may give
    // different results on two systems.
    explicit CCPString(const IString* source);
};

// The arguments are forwarded with their deduced types, so a literal 0 arrives as an int and no
// longer converts to a null pointer; use nullptr. The result keeps its concrete class and still
// converts to String through the template constructor.
template <class... A>
P<CUTF8String> createUTF8String(A&&... args) { return create<CUTF8String>(std::forward<A>(args)...); }
template <class... A>
P<CUTF16String> createUTF16String(A&&... args) { return create<CUTF16String>(std::forward<A>(args)...); }
template <class... A>
P<CWCharString> createWCharString(A&&... args) { return create<CWCharString>(std::forward<A>(args)...); }
template <class... A>
P<CUTF32String> createUTF32String(A&&... args) { return create<CUTF32String>(std::forward<A>(args)...); }
template <class... A>
P<CLatin1String> createLatin1String(A&&... args) { return create<CLatin1String>(std::forward<A>(args)...); }
// Shares the argument list of the CCPString constructors, so the four-argument form needs both
// lengths and a mode; nothing is defaulted here.
template <class... A>
P<CCPString> createCPString(A&&... args) { return create<CCPString>(std::forward<A>(args)...); }

// An empty string of class S that answers the null query with true: a copy of an empty text.
template <class T, class S>
class TNullString : public S {
public:
    // kCountForm is turned into a type so that the compiler picks one of the two private
    // constructors. The other is not instantiated, which matters because S has no constructor that
    // fits it. The text must end in a zero unit as wide as the encoding's, four zero bytes for
    // UTF-32, since the -1 passed on makes the length be read from it.
    explicit TNullString(const T* emptyText) : TNullString(emptyText, std::bool_constant<S::kCountForm>{}) {}
    // The text is empty as well, so isEmpty() is also true; only this answer separates a null
    // string from the shared empty one.
    bool isNull() const override { return true; }

private:
    using E = typename S::Element;
    // For the classes with a single count. The cast bridges T and the element type of S, as when a
    // char literal is given to a class that takes its text as another type.
    TNullString(const T* t, std::true_type) : S(reinterpret_cast<const E*>(t), -1, CString::kCopy) {}
    // For the classes with two lengths, both given as -1 so that the byte length and the character
    // count are taken from the text.
    TNullString(const T* t, std::false_type) : S(reinterpret_cast<const E*>(t), -1, -1, CString::kCopy) {}
};

// The shared strings: cells of the global registry. Callers add their own reference to keep one.
P<IString>& getNullUTF8String();
// The result is the registry cell itself, not a copy. Assigning through it would swap the shared
// string for all users, so copy it into a P or a String before changing anything.
P<IString>& getNullWCharString();
P<IString>& getNullUTF16String();
P<IString>& getNullUTF32String();
P<IString>& getNullCPString();
P<IString>& getNullLatin1String();
// Empty but not null.
P<IString>& getEmptyString();

// Hands the new string over through out, which has the type of the cells that the getters above
// answer.
void createNullUTF8String(P<IString>& out);
void createNullWCharString(P<IString>& out);
void createNullUTF16String(P<IString>& out);
void createNullUTF32String(P<IString>& out);
void createNullCPString(P<IString>& out);
void createNullLatin1String(P<IString>& out);
// Must not build a TNullString, because the string answered by getEmptyString() has to report
// isNull() as false.
void createEmptyString(P<IString>& out);

// Tag for the constructors that copy a zero-terminated text instead of referring to it.
struct CopyText {};
// inline gives the whole program one object, although each source file that includes this header
// sees the definition.
inline constexpr CopyText copyText{};

// The text value of the system: one reference to an immutable IString, never null.
class String {
public:
    using Position = IString::Position;

    // The UTF-8 null string.
    String();
    // Shares the object instead of copying text, which is sound because the text behind it does
    // not change.
    String(const String& other) noexcept;
    // The source is left as the null string, never as a null pointer.
    String(String&& other) noexcept : String() { std::swap(m_string, other.m_string); }
    // Accepts a reference to any string class. The condition on U takes the constructor out of
    // overload resolution for other types, instead of failing inside it. The source is const and
    // keeps its own reference, so this String needs one of its own.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, IString*>>>
    String(const P<U>& string) : String(static_cast<IString*>(string.get())) {}
    // Can take over the reference of a P<IString> that is about to go away. A temporary P to a
    // subclass picks the template above instead, since that matches without a conversion.
    String(P<IString>&& string);
    // Leaves the caller's reference with the caller, unlike the private Adopt form. A bare nullptr
    // does not compile as an argument, because several pointer constructors fit equally well; cast
    // it to the one that is meant.
    String(IString* string);
    // A code-page string over the literal, not copied: the text must outlive the string.
    String(const char* literal);
    // For text in a local or reused buffer, where the one-argument form would leave the string
    // pointing at memory that goes away. Pass copyText as the tag.
    String(const char* text, CopyText);
    // A wide (UTF-16) string over the literal, not copied.
    String(const char16_t* literal);
    // The wide counterpart for text that will not outlive the string.
    String(const char16_t* text, CopyText);
    // A UTF-32 copy.
    String(const uint32_t* text);
    // Gives back the one reference this String holds; the object itself goes only with its last
    // reference.
    ~String();

    // Assigning a String to itself must work: the new reference has to be taken before the old one
    // is given up, or the only reference could vanish in between.
    String& operator=(const String& other) noexcept;
    // After a = std::move(b), b holds what a held before, not the null string that the move
    // constructor leaves. The former text of a is therefore released only when b goes or is
    // assigned to.
    String& operator=(String&& other) noexcept {
        // Swapping needs no counting and leaves both sides with a valid pointer, even when both
        // are the same String.
        std::swap(m_string, other.m_string);
        return *this;
    }
    String& operator=(P<IString>&& string);
    // The pointer may be the only thing the caller has, as in s = s.get(), so the old object must
    // not be let go before the new one is secured.
    String& operator=(IString* string);
    // Constrained like the matching constructor, so that a reference to something that is not a
    // string is refused at the call.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, IString*>>>
    String& operator=(const P<U>& string) {
        // The cast to IString* selects the pointer overload, which takes a reference of its own;
        // the P passed in stays untouched.
        return *this = static_cast<IString*>(string.get());
    }

    // A new reference to the shared empty string.
    static String makeEmpty();

    // ---- factories (lengths -1: zero-terminated)
    static String copyFromCodePage(const char* text, int byteLength);
    // The one length is both the byte count and the character count, as Latin-1 uses a byte for
    // each character.
    static String copyFromLatin1(const char* text, int length);
    // Takes a count of text units and not bytes, in contrast to the byteLength of the CWCharString
    // constructor: pass 3 for "abc", not 6.
    static String copyFromWChar(const char16_t* text, int charCount);
    // Takes raw bytes and a length in bytes, so "abc" needs 6.
    static String copyFromUTF16(const unsigned char* bytes, int byteLength);
    static String copyFromUTF32(const uint32_t* text, int count);
    // The copies made here are the ones peekUTF8() is meant to recognise, which spares later
    // readers the virtual calls.
    static String copyFromUTF8(const unsigned char* bytes, int byteLength);
    // Wide strings that end at the first zero character of the text.
    static String fromUTF8(const unsigned char* bytes, int byteLength);
    // byteLength is an upper bound, since the text may end sooner at a zero character: the ten
    // bytes of "ab", a zero and "cd" give the wide string "ab".
    static String fromUTF16(const unsigned char* bytes, int byteLength);
    // Has no length parameter, so the text must be zero-terminated. It must also come from new[],
    // and the caller must neither free nor change it afterwards.
    static String adoptCodePage(char* text);
    static String adoptWChar(char16_t* text);
    // Unlike the other two adopting functions it takes a length, so the bytes need no terminator
    // when the length is given.
    static String adoptUTF8(unsigned char* bytes, int byteLength);
    // Copies nothing: the text must stay unchanged for as long as any String, or any slice cut
    // from it, is still in use.
    static String referWChar(const char16_t* text, int charCount);
    // A UTF-8 copy of the bytes.
    static String fromStdString(const std::string& utf8);

    // ---- number text, never locale-dependent (NumberConversion.cpp). Bad text or a value that
    // does not fit raises CParseError; count answers the characters read.
    static int32_t toInt(const String& text, int radix = 10);
    // Gives the upper half of the 32-bit range that toInt() cannot: "4000000000" fits here and is
    // out of range there.
    static uint32_t toUInt(const String& text, int radix = 10);
    static int64_t toInt64(const String& text, int radix = 10);
    static uint64_t toUInt64(const String& text, int radix = 10);
    // defaultValue comes before radix, so toIntOr(text, 16) reads decimal with 16 as the fallback.
    // Hexadecimal needs both: toIntOr(text, 0, 16).
    static int32_t toIntOr(const String& text, int32_t defaultValue, int radix = 10);
    // For numbers followed by other text: "12px" gives 12 and sets count to 2, which is where the
    // caller goes on reading.
    static int32_t parseIntPrefix(const String& text, int32_t& count, int radix = 10);
    static int64_t parseInt64Prefix(const String& text, int32_t& count, int radix = 10);
    // count is an output and comes before radix, so it needs a variable even when the caller has
    // no use for it.
    static uint32_t parseDigits(const String& text, int32_t& count, int radix = 10);
    static uint64_t parseDigits64(const String& text, int32_t& count, int radix = 10);
    static double toDouble(const String& text);
    static String fromInt(int32_t value);
    static String fromInt64(int64_t value);
    static String fromDouble(double value);

    // ---- conversions
    String toUTF8() const;
    // Makes no promise of a terminator, so c_str() may raise on the result. Use it where the
    // reader takes getBuffer() together with getByteLength().
    String toUTF8Unterminated() const;
    // Keep the result in a variable while a pointer from wc_str() is in use. In toWChar().wc_str()
    // the String is a temporary that ends with the full expression, and the pointer may then be
    // dangling.
    String toWChar() const;
    String toWCharUnterminated() const;
    String toUTF16() const;
    String toUTF32() const;
    // Can lose text, since the code page of the machine decides which characters can be stored; go
    // through UTF-8 when the text has to come back unchanged.
    String toCodePage() const;
    String toCodePageUnterminated() const;
    // Characters above U+00FF have no place in Latin-1 and are dropped, so "a€b" becomes "ab" and
    // the length falls from 3 to 2.
    String toLatin1() const;
    String toLatin1Unterminated() const;
    // UTF-8 bytes.
    std::string toStdString() const;
    // The zero-terminated bytes of a terminated UTF-8, code-page or Latin-1 string (such as the result of
    // toUTF8()); raises CInvalidArgError for any other string.
    const char* c_str() const;
    // The zero-terminated units of a terminated UTF-16 string (such as the result of toWChar()).
    const char16_t* wc_str() const;

    // ---- operations
    String substring(Position from, Position to) const;
    // Counts characters, as the IString function of the same name does, so indices found in this
    // text fit whatever its encoding.
    String substring(int from, int to) const;
    String trim(uint32_t c) const;
    String replaceWide(const char16_t* x, const char16_t* y) const;
    String replaceNarrow(const char* x, const char* y) const;
    String replaceStrings(const String& x, const String& y) const;
    String toLower() const;
    String plusWide(const char16_t* x) const;
    // Points this String at the joined text; other Strings that shared the old object keep the old
    // text. Since each step makes a new string, building a long text piece by piece copies the
    // beginning again and again.
    String& operator+=(const String& x);
    String& appendWide(const char16_t* x);
    // Latin-1 text.
    String& operator+=(const char* x);

    // Must agree with hashCode(): texts that are equal here in two encodings have to hash alike,
    // or a hash map would keep both as separate keys.
    bool operator==(const String& other) const;
    bool operator!=(const String& other) const;
    // The sign is what counts, as in StringLess, which tests for below zero.
    int compare(const String& other) const;

    // ---- access
    IString* get() const noexcept { return m_string; }
    // Opens the whole IString interface, such as s->indexOf(...). No null test is needed first,
    // since m_string is kept non-null.
    IString* operator->() const noexcept { return m_string; }
    // The result counts as a reference of its own and outlives this String.
    P<IString> ptr() const { return P<IString>::share(m_string); }
    // Used without a test, as are the three calls below; this depends on every constructor and
    // assignment keeping m_string non-null.
    int32_t length() const { return m_string->length(); }
    bool isNull() const { return m_string->isNull(); }
    // True for null strings too, so ask isNull() where missing and empty text must be told apart.
    bool isEmpty() const { return m_string->isEmpty(); }
    int32_t hashCode() const { return m_string->hashCode(); }

private:
    // Takes over a reference the caller owns; a null one becomes the UTF-8 null string.
    struct Adopt {};
    // The tag keeps this apart from the public String(IString*), which takes a reference of its
    // own. Using the public one for an owned pointer would leak a reference; using this one for a
    // borrowed pointer would release one too many.
    String(IString* owned, Adopt) noexcept;

    // A plain pointer, so the constructors, the assignments and the destructor count its reference
    // by hand. It must not be null at any point where another method can see it.
    IString* m_string;
};

// The forms with const char* below exist beside this one because a narrow text would otherwise
// convert to String and be read in the code page instead of as Latin-1. a + "é" and a +
// String("é") can therefore differ.
String operator+(const String& a, const String& b);
// Latin-1 text.
String operator+(const String& a, const char* b);
// Lets a wide literal stand on the left, where a member function could not take it.
String operator+(const char16_t* a, const String& b);
// Latin-1 text.
String operator+(const char* a, const String& b);

// The bytes of a UTF-8 copy made by String's factories, found without asking the object; false for
// every other string, which is then asked the usual way.
bool peekUTF8(const IString* text, const uint8_t*& bytes, int32_t& byteLength);

// Ordering of maps keyed by String.
struct StringLess {
    // Built on compare() and not on collate(), so the order is not meant for showing to users.
    // Since compare() goes by characters, keys in different encodings can share one map.
    bool operator()(const String& a, const String& b) const { return a.compare(b) < 0; }
};

// Hash of the characters, equal across encodings.
struct StringHash {
    // The step through uint32_t stops sign extension: with a 64-bit size_t a hash of -1 becomes
    // 00000000FFFFFFFF and not sixteen F digits.
    size_t operator()(const String& s) const { return size_t(uint32_t(s.hashCode())); }
};

// Case-insensitive comparison of zero-terminated UTF-16 texts, code unit by code unit: -1, 0 or 1.
// compareNoCaseC lower-cases through the C library, compareNoCaseTable through the case table.
int compareNoCaseC(const char16_t* a, const char16_t* b);
// Works on single units, so letters stored as two units are not matched across case: U+10400 and
// U+10428 differ in their second unit, DC00 against DC28. The two functions take their lower case
// from different sources and may disagree on some letters, so a sorted list has to use the same
// one throughout.
int compareNoCaseTable(const char16_t* a, const char16_t* b);

}  // namespace vesk
