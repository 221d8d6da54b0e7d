// Every movie of a Blu-ray disc encoded into "<id>.m2ts" and "<id>-metadata.xml", up to four at once,
// each at the bitrate the disc's budget gives it.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "brm/discmenuxml/Menu.h"
#include "brm/filesystem/DiscCreator.h"
#include "brm/filesystem/bluray/ConcurrentGraphListener.h"
#include "mge/Encoding.h"

namespace moviedisc::handler {
class CMovieDiscHandler;
}

namespace brm::filesystem {

class IVideoEncoder : public virtual vesk::IBase {
public:
    // map: infile id -> the ".m2ts" path, id + "-meta" -> the metadata path.
    virtual void encode(const vesk::IURI* tempFolder, const vesk::IURI* filterFolder, const vesk::IURI* animationsFolder,
                        const vesk::IURI* themesFolder, std::map<std::string, std::string>* producedFiles) = 0;
    virtual void setListener(const vesk::P<IDiscCreatorListener>& listener) = 0;
};

}  // namespace brm::filesystem

namespace brm::filesystem::bluray {

struct SResolution {
    int32_t width, height;
    bool operator==(const SResolution&) const = default;
};

// The smallest candidate at least as large as the source, or the first when the source is larger.
SResolution chooseResolution(bool ntsc, int32_t displayWidth, int32_t width, int32_t height);
// The processors this process may run on (its affinity), at least 1.
int usableProcessors();
// PAL: 25/1 at 576 lines, else 24/1; NTSC: 30000/1001 at 480 lines, else 24000/1001.
void chooseFrameRate(bool ntsc, int32_t height, int32_t& num, int32_t& den);

class CVideoEncoder : public vesk::CObject, public virtual IVideoEncoder {
public:
    // Tests give their own graph factory maker and engine; null ones take the program's.
    using FactoryMaker = std::function<vesk::P<mge::IGraphBuilderFactory>()>;

    CVideoEncoder(bool useSlave, vesk::P<discmenuxml::CDisplaySettings> display, uint64_t freeSpace,
                  vesk::P<discmenuxml::CInfiles> infiles, const vesk::IURI* filterFolder,
                  const vesk::IURI* animationsFolder, const vesk::IURI* themesFolder,
                  const vesk::IURI* downloadedThemesFolder, FactoryMaker factories = {},
                  moviedisc::handler::CMovieDiscHandler* engine = nullptr);

    void encode(const vesk::IURI* tempFolder, const vesk::IURI* filterFolder, const vesk::IURI* animationsFolder,
                const vesk::IURI* themesFolder, std::map<std::string, std::string>* producedFiles) override;
    void setListener(const vesk::P<IDiscCreatorListener>& listener) override;

    int32_t getBitrate(int32_t encodableIndex) const { return m_bitrates.at(size_t(encodableIndex)); }
    double getTotalCost() const { return m_totalCost; }
    double costOf(const discmenuxml::CInfile& infile) const;
    // The most graphs that ran at once during the last encode.
    int getPeakConcurrency() const { return m_peak; }

private:
    void encodeOne(int32_t listIndex, moviedisc::IContext* context, const vesk::IURI* tempFolder,
                   std::map<std::string, std::string>* producedFiles);
    bool isNtsc() const;
    bool aborted() const;

    vesk::P<discmenuxml::CInfiles> m_infiles;
    vesk::P<IDiscCreatorListener> m_listener;
    vesk::P<CVideoEncoderConcurrentGraphListener> m_progress;
    double m_totalCost = 0;
    std::vector<int32_t> m_bitrates;
    std::vector<int32_t> m_encodableIndex;  // per list index, -1 for the rest
    int32_t m_encodableCount = 0;
    bool m_useSlave;
    vesk::P<discmenuxml::CDisplaySettings> m_display;
    std::string m_filterPath, m_animationsPath, m_themesPath, m_downloadedThemesPath;
    bool m_hasDownloadedThemes = false;
    FactoryMaker m_factories;
    moviedisc::handler::CMovieDiscHandler* m_engine;
    std::mutex m_filesLock;
    std::atomic<int> m_running{0};
    std::atomic<int> m_peak{0};
};

}  // namespace brm::filesystem::bluray
