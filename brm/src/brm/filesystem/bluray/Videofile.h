// One encoded movie of a Blu-ray disc: its clip information, playlist and stream files.
#pragma once

#include <vector>

#include "brm/filesystem/DiscCreator.h"
#include "brm/structs/Clip.h"
#include "brm/structs/PlayList.h"

namespace ffmpeg05_meta {
class CFfmpeg05MetadataBase;
}

namespace brm::filesystem::bluray {

// Times on a clip's presentation time line, 45 kHz ticks.
inline constexpr uint32_t kClipStart = 27000000;  // 600 s

class CVideofile : public vesk::CObject, public virtual IVideofile {
public:
    CVideofile(const vesk::String& name, const vesk::P<vesk::IURI>& streamFile,
               std::vector<vesk::P<vesk::IURI>>* writtenFiles, bool flag);

    vesk::String getName() override { return m_name; }
    vesk::P<vesk::IURI> getStreamFile() override { return m_streamFile; }
    bool getFlag() override { return m_flag; }
    void addChapter(double seconds) override { m_chapters.push_back(seconds); }
    int32_t getChapterCount() override { return int32_t(m_chapters.size()); }
    double getChapter(int32_t index) override { return m_chapters.at(size_t(index)); }
    void setMetadataFile(const vesk::P<vesk::IURI>& uri) override { m_metadataFile = uri; }
    vesk::P<vesk::IURI> getMetadataFile() override { return m_metadataFile; }

    // Writes BDMV/CLIPINF, BDMV/PLAYLIST (each with its BACKUP copy) and moves the stream to BDMV/STREAM.
    void write(const vesk::IURI* outputFolder) override;

private:
    vesk::String m_name;
    vesk::P<vesk::IURI> m_streamFile;
    vesk::P<vesk::IURI> m_metadataFile;
    bool m_flag;
    std::vector<double> m_chapters;
    std::vector<vesk::P<vesk::IURI>>* m_writtenFiles;
};

vesk::P<IVideofile> createVideofile(const vesk::String& name, const vesk::P<vesk::IURI>& streamFile,
                                    std::vector<vesk::P<vesk::IURI>>* writtenFiles, bool flag);

// The clip information and the playlist of an encoded clip, from its muxer metadata.
vesk::P<structs::ClipClpi> createClipInformation(const ffmpeg05_meta::CFfmpeg05MetadataBase& metadata);
vesk::P<structs::PlayListBdmv> createPlayList(const vesk::String& clipName,
                                              const ffmpeg05_meta::CFfmpeg05MetadataBase& metadata,
                                              const std::vector<double>& chapters);

}  // namespace brm::filesystem::bluray
