// What the DVD and Blu-ray builders share: their error and the files of one clip.
#pragma once

#include <cstdint>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"

namespace brm::filesystem {

// Common base of the builders' own errors, so a handler for this type also catches CEncodeError.
class CError : public vesk::CError {
public:
    // An empty name reads "Error".
    explicit CError(const vesk::String& description, const vesk::String& name = vesk::String())
        : vesk::CError(description, name) {}
};

// An infile whose graph failed; it keeps the infile's id for the error logger.
class CEncodeError : public CError {
public:
    // The id is quoted in the description, so infile "7" reads: encoding of infile "7" failed. The
    // same id is stored apart, so a handler need not parse the text.
    explicit CEncodeError(const vesk::String& infileId)
        : CError(vesk::String("encoding of infile \"") + infileId + vesk::String("\" failed"),
                 vesk::String("CEncodeError")),
          m_infileId(infileId) {}
    // The reference points into the error object, so copy the id if it must outlive the handler.
    const vesk::String& getInfileId() const { return m_infileId; }

private:
    vesk::String m_infileId;
};

// Virtual inheritance keeps a single IBase in classes such as the Blu-ray disc, which reach it
// through several interfaces.
class IOutputWriter : public virtual vesk::IBase {
public:
    // Writes the object's files below the output folder.
    virtual void write(const vesk::IURI* outputFolder) = 0;
};

// One clip of a disc. write() receives nothing but the folder, so chapters and the metadata file
// have to be set before it runs.
class IVideofile : public virtual IOutputWriter {
public:
    virtual vesk::String getName() = 0;
    virtual vesk::P<vesk::IURI> getStreamFile() = 0;
    virtual bool getFlag() = 0;
    // The Blu-ray creator passes on only chapters later than 0.1 seconds.
    virtual void addChapter(double seconds) = 0;
    virtual int32_t getChapterCount() = 0;
    virtual double getChapter(int32_t index) = 0;
    virtual void setMetadataFile(const vesk::P<vesk::IURI>& uri) = 0;
    virtual vesk::P<vesk::IURI> getMetadataFile() = 0;
};

// Progress of a disc creator. "media" is a mask: bit 0 video, bit 1 audio.
class IDiscCreatorListener : public virtual vesk::IBase {
public:
    virtual void onStreamStatusA(const vesk::String& name, int32_t media, int32_t value, const char* text) = 0;
    virtual void onStreamStatusB(const vesk::String& name, int32_t media, int32_t value, const char* text) = 0;
    virtual void onFinalPhaseStart() = 0;
    // The Blu-ray listener passes the item's index as value and the graph's position kind as zero,
    // so zero is not bound to be 0. The fraction is that of one item, not of the disc.
    virtual void onFinalPhaseProgress(const vesk::String& name, int32_t value, int32_t zero, double fraction) = 0;
    // Blu-ray previews converted from YUV lie in a block held just for the call, so copy the
    // pixels to keep them. The stride is in bytes, width * 4 for those pictures.
    virtual void onPreviewImage(const vesk::String& name, int32_t value, int32_t width, int32_t height,
                                const uint8_t* pixels, int32_t stride) = 0;
    virtual void onStatusChanged(const vesk::String& text, int32_t a, int32_t b) = 0;
    virtual bool isAborted() = 0;
    // The Blu-ray side sends the weighted sum over its items here.
    virtual void onEncodeProgress(double fraction, double remainingSeconds) = 0;
    virtual void onMessage(const vesk::String& text, int32_t a, int32_t b) = 0;
};

}  // namespace brm::filesystem

namespace brm::discmenuxml {
class CContent;
}

namespace brm::filesystem {

// Implementations work from the infiles twice: once to estimate the space, once to build the disc.
class IDiscCreator : public virtual vesk::IBase {
public:
    // The three arrays run in parallel with infileCount entries each, and the result is in bytes.
    virtual int64_t getNeededSpace(const vesk::String& format, int64_t capacity, int32_t targetWidth,
                                   int32_t targetHeight, int32_t infileCount, const int32_t* widths,
                                   const int32_t* heights, const double* durations) = 0;
    // The Blu-ray creator returns normally after an abort, so a caller must ask its listener
    // whether a disc was made.
    virtual void create(const vesk::IURI* destination, const vesk::IURI* workFolder,
                        std::vector<vesk::P<vesk::IURI>>* createdFolders,
                        std::vector<vesk::P<vesk::IURI>>* writtenFiles, const vesk::IURI* filterFolder,
                        const vesk::IURI* animationsFolder, const vesk::IURI* themesFolder,
                        const vesk::IURI* downloadedThemesFolder, discmenuxml::CContent* content, uint64_t freeSpace,
                        IDiscCreatorListener* listener) = 0;
};

}  // namespace brm::filesystem
