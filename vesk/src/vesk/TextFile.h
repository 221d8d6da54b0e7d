// Whole text files read with byte-order-mark detection, and text written in a chosen encoding.
#pragma once

#include "vesk/Stream.h"
#include "vesk/String.h"
#include "vesk/Tokenizer.h"

namespace vesk {

// Text types (byte-order marks): 0 none, 1 UTF-8, 2 UTF-16 BE, 3 UTF-16 LE, 4 UTF-32 BE, 5 UTF-32 LE,
// 6 UTF-7, 7 UTF-1, 8 UTF-EBCDIC, 9 SCSU, 10 BOCU-1, 11 GB-18030.
// String encodings: 0 system code page, 1 Latin-1, 2 UTF-8, 3 UTF-16 LE, 4 UTF-32 LE.
enum TextType : int32_t {
    kTextNone = 0, kTextUTF8 = 1, kTextUTF16BE = 2, kTextUTF16LE = 3, kTextUTF32BE = 4, kTextUTF32LE = 5,
    kTextUTF7 = 6, kTextUTF1 = 7, kTextUTFEBCDIC = 8, kTextSCSU = 9, kTextBOCU1 = 10, kTextGB18030 = 11
};
enum TextEncoding : int32_t { kEncCodePage = 0, kEncLatin1 = 1, kEncUTF8 = 2, kEncUTF16 = 3, kEncUTF32 = 4 };

class ITextFileReader : public virtual IBase {
public:
    virtual bool hasMoreLines() = 0;
    virtual void rewind() = 0;
    // An empty line is the null String; past the end CException.
    virtual String readLine() = 0;
    virtual String readAll() = 0;
    virtual int32_t countLines() = 0;
    virtual String getText() = 0;
};

class ITextFileWriter : public virtual IBase {
public:
    virtual void writeLines(const String& text) = 0;
    virtual void write(const String& text) = 0;
    virtual void flush() = 0;
    virtual void setType(int32_t textType) = 0;
};

class CTextFileReader : public CObject, public virtual ITextFileReader {
public:
    CTextFileReader(const IURI& uri, int32_t defaultEncoding);
    CTextFileReader(const P<IInStream>& source, int32_t defaultEncoding);
    ~CTextFileReader() override;

    bool hasMoreLines() override;
    void rewind() override;
    String readLine() override;
    String readAll() override;
    int32_t countLines() override;
    String getText() override;

    // The mark at the start of bytes (count of them available).
    static int32_t detectTextType(const uint8_t* bytes, int32_t count);
    static int32_t markLength(int32_t textType);

private:
    void load(int32_t defaultEncoding);
    CStringLineTokenizerEnum& lines();

    P<IInStream> m_source;
    String m_text;
    P<CStringLineTokenizerEnum> m_lines;
};

class CTextFileWriter : public CObject, public virtual ITextFileWriter {
public:
    CTextFileWriter(const P<IOutStream>& out, bool flushEveryWrite);
    ~CTextFileWriter() override;

    void writeLines(const String& text) override;
    void write(const String& text) override;
    void flush() override;
    void setType(int32_t textType) override;

private:
    P<IOutStream> m_out;
    bool m_flush;
    bool m_markWritten = false;
    int32_t m_markType = kTextNone;
    int32_t m_encoding = kEncUTF8;
};

}  // namespace vesk
