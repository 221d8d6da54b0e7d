// What the DVD and Blu-ray builders share: their error and the files of one clip.
#pragma once

#include <cstdint>

#include "vesk/Exception.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"

namespace brm::filesystem {

class CError : public vesk::CError {
public:
    // An empty name reads "Error".
    explicit CError(const vesk::String& description, const vesk::String& name = vesk::String())
        : vesk::CError(description, name) {}
};

class IOutputWriter : public virtual vesk::IBase {
public:
    // Writes the object's files below the output folder.
    virtual void write(const vesk::IURI* outputFolder) = 0;
};

class IVideofile : public virtual IOutputWriter {
public:
    virtual vesk::String getName() = 0;
    virtual vesk::P<vesk::IURI> getStreamFile() = 0;
    virtual bool getFlag() = 0;
    virtual void addChapter(double seconds) = 0;
    virtual int32_t getChapterCount() = 0;
    virtual double getChapter(int32_t index) = 0;
    virtual void setMetadataFile(const vesk::P<vesk::IURI>& uri) = 0;
    virtual vesk::P<vesk::IURI> getMetadataFile() = 0;
};

}  // namespace brm::filesystem
