// A render context: the embedded infiles of one production, by id.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "EngineObject.h"
#include "quillmere/MovieDisc.h"

namespace quillmere {

class CContext final : public CountedObject<moviedisc::IContext> {
public:
    explicit CContext(int32_t flags) : m_flags(flags) {}

    bool registerInfile(const char* id, const char* infileText) override;
    void setFileMovie(bool fileMovie) override;
    // <moviedisc-context flags=".." filemovie=".."><infile id=".."><![CDATA[..]]></infile>…</moviedisc-context>
    const char* getText() override;
    bool loadText(const char* text) override;

    int32_t getFlags() const;
    bool isFileMovie() const;
    // Every text registered under id, in the order given (video-only, then audio-only).
    std::vector<std::string> getInfiles(const std::string& id) const;

private:
    int32_t m_flags;
    mutable std::mutex m_mutex;
    bool m_fileMovie = false;
    std::vector<std::pair<std::string, std::string>> m_infiles;
    std::string m_text;
};

}  // namespace quillmere
