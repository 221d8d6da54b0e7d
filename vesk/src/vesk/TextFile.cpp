/*
 * Reads a whole text file into one decoded string and writes text back out in a chosen encoding.
 * The reader does all its input in the constructor: the source is copied to memory, a byte-order
 * mark is looked for and cut off, and the rest is decoded. The reading methods then work on that
 * text alone. Reading by line and reading the rest share one tokenizer and so one position, while
 * counting uses a tokenizer of its own. The writer settles its mark and encoding before the first
 * write, because the mark is considered only then.
 */
#include "vesk/TextFile.h"

#include <cstring>
#include <string>
#include <vector>

#include "vesk/CharEncoding.h"
#include "vesk/CodePoints.h"
#include "vesk/Exception.h"
#include "vesk/MemoryStream.h"
#include "vesk/StreamManager.h"
#include "vesk/StringFormat.h"
#include "vesk/System.h"

namespace vesk {

// ---- reader

CTextFileReader::CTextFileReader(const IURI& uri, int32_t defaultEncoding) : m_source(openInStream(uri, 2)) {
    // A source that fails to open or read makes construction fail, so the other methods can rely
    // on the text being loaded.
    load(defaultEncoding);
}

CTextFileReader::CTextFileReader(const P<IInStream>& source, int32_t defaultEncoding) : m_source(source) {
    load(defaultEncoding);
}

CTextFileReader::~CTextFileReader() {
    m_lines = nullptr;
    m_source = nullptr;
}

// Longer marks are tested first because FF FE begins both the UTF-16 LE and the UTF-32 LE mark: FF
// FE 00 00 gives UTF-32 LE, FF FE 41 00 gives UTF-16 LE. Each group checks n before it indexes, so
// short input is never read past its end.
int32_t CTextFileReader::detectTextType(const uint8_t* b, int32_t n) {
    if (n >= 4) {
        if (b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF) return kTextUTF32BE;
        if (b[0] == 0xFF && b[1] == 0xFE) return (b[2] == 0x00 && b[3] == 0x00) ? kTextUTF32LE : kTextUTF16LE;
        if (b[0] == 0xDD && b[1] == 0x73 && b[2] == 0x66 && b[3] == 0x73) return kTextUTFEBCDIC;
        if (b[0] == 0x84 && b[1] == 0x31 && b[2] == 0x95 && b[3] == 0x33) return kTextGB18030;
    }
    if (n >= 3) {
        if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return kTextUTF8;
        if (b[0] == 0xF7 && b[1] == 0x64 && b[2] == 0x4C) return kTextUTF1;
        if (b[0] == 0x0E && b[1] == 0xFE && b[2] == 0xFF) return kTextSCSU;
    }
    if (n >= 2) {
        if (b[0] == 0xFE && b[1] == 0xFF) return kTextUTF16BE;
        // Reached with FF FE only when there are two or three bytes; longer input was settled
        // above.
        if (b[0] == 0xFF && b[1] == 0xFE) return kTextUTF16LE;
        if (b[0] == 0x2B && b[1] == 0x2F) return kTextUTF7;
        if (b[0] == 0xFB && b[1] == 0xEE) return kTextBOCU1;
    }
    return kTextNone;
}

// Indexed by text type, so the table must keep the order of TextType. Types outside the range have
// length 0.
int32_t CTextFileReader::markLength(int32_t type) {
    static const int32_t lengths[] = {0, 3, 2, 2, 4, 4, 2, 3, 4, 3, 2, 4};
    return type >= 0 && type <= kTextGB18030 ? lengths[type] : 0;
}

namespace {

String decodeUTF16(const uint8_t* bytes, int32_t n, bool bigEndian) {
    // An odd last byte cannot form a unit and is dropped: 7 bytes become 6.
    n &= ~1;
    if (!bigEndian) return String::copyFromUTF16(bytes, n);
    // The input is const and may be the memory block itself, so the bytes are swapped in a copy:
    // 00 41 becomes 41 00.
    std::vector<uint8_t> swapped(bytes, bytes + n);
    for (int32_t i = 0; i + 1 < n; i += 2) std::swap(swapped[size_t(i)], swapped[size_t(i) + 1]);
    return String::copyFromUTF16(swapped.data(), n);
}

String decodeUTF32(const uint8_t* bytes, int32_t n, bool bigEndian) {
    // Holds whole units only: 10 bytes give 2 units and the last 2 bytes are ignored. The extra
    // element keeps the vector from being empty.
    std::vector<uint32_t> units(size_t(n / 4) + 1, 0);
    for (int32_t i = 0; i + 3 < n; i += 4) {
        const uint8_t* b = bytes + i;
        // Built by shifts, so neither the alignment of the input nor the byte order of the machine
        // matters: big-endian 00 01 F6 00 gives 0x1F600.
        units[size_t(i / 4)] = bigEndian ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
                                         : uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
    }
    return String::copyFromUTF32(units.data(), n / 4);
}

// Serves text without a mark. The wide encodings are taken as little-endian, and a value not
// listed falls back to the code page.
String decodeWith(int32_t encoding, const uint8_t* bytes, int32_t n) {
    switch (encoding) {
        case kEncLatin1: return String::copyFromLatin1(reinterpret_cast<const char*>(bytes), n);
        case kEncUTF8: return String::copyFromUTF8(bytes, n);
        case kEncUTF16: return decodeUTF16(bytes, n, false);
        case kEncUTF32: return decodeUTF32(bytes, n, false);
        default: return String::copyFromCodePage(reinterpret_cast<const char*>(bytes), n);
    }
}

}  // namespace

void CTextFileReader::load(int32_t defaultEncoding) {
    P<CMemoryIOStream> memory = create<CMemoryIOStream>();
    m_source->copyTo(memory.get(), nullptr, 65536, nullptr);
    P<IMemoryBlock> block = memory->getBlock();
    static const uint8_t kNothing = 0;
    // Gives an empty source a valid pointer to work with; n is then 0 and no mark can match.
    const uint8_t* bytes = block->getSize() > 0 ? block->getData() : &kNothing;
    int32_t n = block->getSize();
    int32_t type = detectTextType(bytes, n);
    // A type is only reported when its whole mark is present, so n cannot go below 0: EF BB BF 41
    // leaves one byte, 41.
    int32_t skip = markLength(type);
    bytes += skip;
    n -= skip;
    // A mark outranks the caller's default encoding, which counts only when none was found.
    switch (type) {
        case kTextNone: m_text = decodeWith(defaultEncoding, bytes, n); break;
        case kTextUTF16BE: m_text = decodeUTF16(bytes, n, true); break;
        case kTextUTF16LE: m_text = decodeUTF16(bytes, n, false); break;
        // A UTF-32 mark means UTF-32 text, not UTF-8.
        case kTextUTF32BE: m_text = decodeUTF32(bytes, n, true); break;
        case kTextUTF32LE: m_text = decodeUTF32(bytes, n, false); break;
        default: m_text = String::copyFromUTF8(bytes, n); break;
    }
}

// Made when the lines are first asked for: a reader taken for its whole text never splits it.
CStringLineTokenizerEnum& CTextFileReader::lines() {
    if (!m_lines) m_lines = create<CStringLineTokenizerEnum>(m_text);
    return *m_lines;
}

bool CTextFileReader::hasMoreLines() { return lines().hasMoreLines(); }

// Dropping the tokenizer is enough: the next use of lines() makes a new one at the start of
// m_text, and the source is not read again.
void CTextFileReader::rewind() { m_lines = nullptr; }

String CTextFileReader::readLine() {
    // The end has to be an exception, because a null String already means an empty line.
    if (!lines().hasMoreLines()) throw CException(String(u"Error readline. No more lines to read"), String());
    return lines().nextLine();
}

// Starts at the current line, so lines already taken by readLine are missing, and leaves the
// reader at the end. Lines are joined with '\n' whatever separated them, with none added after the
// last: "", "a", "", "b" gives "a\n\nb".
String CTextFileReader::readAll() {
    // Collected as UTF-8 bytes and made into one String: appending line by line copies the text
    // once per line. Empty lines before the first text leave no trace.
    std::string bytes;
    bool started = false;
    while (lines().hasMoreLines()) {
        const String line = lines().nextLine();
        const bool empty = line.isNull() || line.isEmpty();
        if (!started) {
            if (empty) continue;
            started = true;
        } else {
            bytes.push_back('\n');
        }
        if (empty) continue;
        IString* text = line.get();
        // UTF-8 lines are appended byte for byte; others are encoded again one code point at a
        // time.
        if (text->getEncodingId() == kEncodingUTF8 && text->getBuffer()) {
            bytes.append(static_cast<const char*>(text->getBuffer()), size_t(text->getByteLength()));
        } else {
            for (char32_t c : codepoints::of(line)) codepoints::appendUTF8(bytes, c);
        }
    }
    if (!started) return String::makeEmpty();
    return String::copyFromUTF8(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
}

int32_t CTextFileReader::countLines() {
    // A separate tokenizer leaves the position of readLine untouched. Leading empty lines are
    // counted here although readAll drops them.
    CStringLineTokenizerEnum counter(m_text);
    int32_t count = 0;
    while (counter.hasMoreLines()) {
        counter.nextLine();
        ++count;
    }
    return count;
}

String CTextFileReader::getText() { return m_text; }

// ---- writer

CTextFileWriter::CTextFileWriter(const P<IOutStream>& out, bool flushEveryWrite) : m_out(out), m_flush(flushEveryWrite) {}

CTextFileWriter::~CTextFileWriter() {
    try {
        if (m_out && !m_out->isClosed()) m_out->flush();
    } catch (...) {
        // A destructor cannot report a failed flush.
    }
}

// Belongs before the first write: a later call still changes the encoding, but no mark follows.
// kTextNone selects the code page, whereas a writer on which this was never called writes UTF-8
// without a mark.
void CTextFileWriter::setType(int32_t textType) {
    m_markType = textType;
    m_encoding = textType == kTextNone ? kEncCodePage : textType == kTextUTF16LE ? kEncUTF16
               : textType == kTextUTF32LE ? kEncUTF32 : kEncUTF8;
}

void CTextFileWriter::write(const String& text) {
    if (!m_markWritten) {
        m_markWritten = true;
        static const uint8_t utf8Mark[] = {0xEF, 0xBB, 0xBF};
        static const uint8_t utf16Mark[] = {0xFF, 0xFE};
        if (m_markType == kTextUTF8)
            m_out->write(utf8Mark, 3);
        else if (m_markType == kTextUTF16LE)
            m_out->write(utf16Mark, 2);
        else if (m_markType != kTextNone)
            throw CException((CStringFormat(String(u"CTextFileWriter::write: BOM Type not supported (%d)")) % m_markType)
                                 .toString(),
                             String());
    }
    String bytes;
    switch (m_encoding) {
        case kEncCodePage: bytes = text.toCodePageUnterminated(); break;
        case kEncLatin1: bytes = text.toLatin1Unterminated(); break;
        case kEncUTF8: bytes = text.toUTF8Unterminated(); break;
        case kEncUTF16: bytes = text.toUTF16(); break;
        case kEncUTF32: bytes = text.toUTF32(); break;
        default:
            throw CException(
                (CStringFormat(String(u"CTextFileWriter::write: String encoding not supported (%d)")) % m_encoding)
                    .toString(),
                String());
    }
    // The length is in bytes of the converted text, not characters: "é" in UTF-8 counts 2.
    m_out->write(bytes->getBuffer(), bytes->getByteLength());
    if (m_flush) m_out->flush();
}

// Replaces the line ends of the text with the system's and ends every line, the last included:
// "a\nb" becomes two terminated lines. Joining first means one write, and so at most one flush.
void CTextFileWriter::writeLines(const String& text) {
    CStringLineTokenizerEnum lines(text);
    String joined = String::makeEmpty();
    String separator = getGlobal<ISystem>()->getLineSeparator();
    while (lines.hasMoreLines()) {
        String line = lines.nextLine();
        // A null line is an empty one; it adds nothing itself but still gets its separator.
        if (!line.isNull()) joined += line;
        joined += separator;
    }
    write(joined);
}

void CTextFileWriter::flush() { m_out->flush(); }

}  // namespace vesk
