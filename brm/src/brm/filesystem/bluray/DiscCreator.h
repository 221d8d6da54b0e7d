// The Blu-ray disc creator: every movie encoded into a clip, then the whole BDMV and CERTIFICATE
// trees written into a fresh staging folder and moved into the output folder when complete.
#pragma once

#include <functional>

#include "brm/filesystem/bluray/VideoEncoder.h"

namespace brm::filesystem::bluray {

class CDiscCreator : public vesk::CObject, public virtual IDiscCreator {
public:
    // Tests give an encoder of their own; an empty maker takes the clip encoder.
    using EncoderMaker = std::function<vesk::P<IVideoEncoder>(discmenuxml::CContent* content, uint64_t freeSpace)>;

    CDiscCreator(bool useSlave, const vesk::IURI* jarSource, const vesk::IURI* certificateSource,
                 EncoderMaker encoders = {});

    int64_t getNeededSpace(const vesk::String& format, int64_t capacity, int32_t targetWidth, int32_t targetHeight,
                           int32_t infileCount, const int32_t* widths, const int32_t* heights,
                           const double* durations) override;
    void create(const vesk::IURI* destination, const vesk::IURI* workFolder,
                std::vector<vesk::P<vesk::IURI>>* createdFolders, std::vector<vesk::P<vesk::IURI>>* writtenFiles,
                const vesk::IURI* filterFolder, const vesk::IURI* animationsFolder, const vesk::IURI* themesFolder,
                const vesk::IURI* downloadedThemesFolder, discmenuxml::CContent* content, uint64_t freeSpace,
                IDiscCreatorListener* listener) override;

    // The number with leading zeros to five digits; longer numbers stay whole.
    static vesk::String makeClipName(int32_t number);
    // The master Xlet class, kept in "<name>.xlet" beside the menu application's JAR.
    vesk::String readMasterXletClass() const;

private:
    bool m_useSlave;
    vesk::P<vesk::IURI> m_jarSource;
    vesk::P<vesk::IURI> m_certificateSource;
    EncoderMaker m_encoders;
};

vesk::P<IDiscCreator> createDiscCreator(bool useSlave, const vesk::IURI* jarSource,
                                        const vesk::IURI* certificateSource);

// Moves the trees written below the staging folder into the output folder; an older tree there goes
// to the trash.
void moveTreesIntoPlace(const vesk::IURI* staging, const vesk::IURI* outputFolder);

}  // namespace brm::filesystem::bluray
