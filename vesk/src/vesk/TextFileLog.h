// The log sink that writes one UTF-8 line per entry into a file.
#pragma once

#include "vesk/LogManager.h"
#include "vesk/Stream.h"

namespace vesk {

class CTextFileLog : public CObject, public virtual ILog {
public:
    static constexpr const char16_t* kDefaultFormat = u"%TIMESTAMP% [%LOGLEVEL%] %COMPONENT%: %LOG%";

    // Creates or empties the file. A disk file and its folder are private to the user and never
    // reached through a planted link. The second text is not used. Every line is written at once;
    // flushEveryLine makes each durable too (errors always are, and everything when the log closes).
    CTextFileLog(const IURI& uri, const String& unused, bool flushEveryLine);
    ~CTextFileLog() override;

    void setLineFormat(const String& component, const String& format) override;
    void setLevel(int32_t level) override;
    int32_t getLevel() override;
    void log(int32_t level, const String& component, const String& text, int64_t time) override;
    void debug(const String& component, const String& text) override;
    void info(const String& component, const String& text) override;
    void warning(const String& component, const String& text) override;
    void error(const String& component, const String& text) override;
    void error(const String& component, const CException& exception) override;

    static String levelName(int32_t level);
    // "%02d:%02d:%02d" of the local time of day; time in ms since 1900-01-01 UTC, -1 for now.
    static String timeText(int64_t time);

private:
    P<IMutex> m_mutex;
    P<IOutStream> m_stream;
    P<IURI> m_uri;
    bool m_flush;
    int32_t m_level = kLogInfo;
    String m_format;
};

}  // namespace vesk
