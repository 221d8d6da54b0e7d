// The DVD creator: the disc engine authors the job description into a temporary folder, whose title
// files then move to the destination's VIDEO_TS.
#pragma once

#include "brm/filesystem/DiscCreator.h"
#include "moviedisc/handler/MovieDiscHandler.h"

namespace brm::filesystem {

// One engine run.
class CMoviediscHandler : public vesk::CObject {
public:
    explicit CMoviediscHandler(moviedisc::handler::CMovieDiscHandler* engine) : m_engine(engine) {}
    // CError "Moviediscerror" with the engine's texts when the engine fails.
    void encode(const vesk::String& job, const vesk::String& rootUri, const vesk::String& tempFolder,
                const vesk::String& filterFolder, const vesk::String& animationsFolder,
                const vesk::String& themesFolder, const vesk::String& downloadedThemesFolder, uint64_t freeSpace,
                IDiscCreatorListener* listener, moviedisc::IContext* context);
    // The engine's status records turned into listener calls; 0 stops the engine.
    static int32_t statusCallback(void* listener, const moviedisc::EncodeStatus* status);

private:
    moviedisc::handler::CMovieDiscHandler* m_engine;
};

}  // namespace brm::filesystem

namespace brm::filesystem::dvd {

class CDiscCreator : public vesk::CObject, public virtual IDiscCreator {
public:
    // A null engine is the program's disc engine.
    explicit CDiscCreator(const vesk::P<moviedisc::handler::CMovieDiscHandler>& engine = nullptr) : m_engine(engine) {}

    int64_t getNeededSpace(const vesk::String& format, int64_t capacity, int32_t targetWidth, int32_t targetHeight,
                           int32_t infileCount, const int32_t* widths, const int32_t* heights,
                           const double* durations) override;
    void create(const vesk::IURI* destination, const vesk::IURI* workFolder,
                std::vector<vesk::P<vesk::IURI>>* createdFolders, std::vector<vesk::P<vesk::IURI>>* writtenFiles,
                const vesk::IURI* filterFolder, const vesk::IURI* animationsFolder, const vesk::IURI* themesFolder,
                const vesk::IURI* downloadedThemesFolder, discmenuxml::CContent* content, uint64_t freeSpace,
                IDiscCreatorListener* listener) override;

private:
    moviedisc::handler::CMovieDiscHandler& engine();

    vesk::P<moviedisc::handler::CMovieDiscHandler> m_engine;
};

vesk::P<IDiscCreator> createDiscCreator();

// Moves every file of the folder whose name begins with "VTS_" or "VIDEO_" to destination/VIDEO_TS.
void moveTitleFiles(const vesk::String& tempFolder, const vesk::String& destination,
                    std::vector<vesk::P<vesk::IURI>>* writtenFiles);

// The title files of the folder as destination's whole new VIDEO_TS: gathered in a staging folder beside it,
// which replaces an older VIDEO_TS only once it is complete. A failure leaves the older one as it was and
// no staging folder behind.
void placeTitleFiles(const vesk::String& tempFolder, const vesk::IURI* destination,
                     std::vector<vesk::P<vesk::IURI>>* writtenFiles);

}  // namespace brm::filesystem::dvd
