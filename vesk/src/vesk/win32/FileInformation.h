// What the system knows of one file. Linux files carry no version resource, so the texts stay empty and
// there is no version; size and times come from the file itself.
#pragma once

#include <cstdint>

#include "vesk/FileSystem.h"
#include "vesk/Version.h"

namespace vesk::win32 {

// A four-part version from the two 32-bit halves of a fixed file version.
class CFileVersion : public CVersion {
public:
    CFileVersion(uint32_t mostSignificant, uint32_t leastSignificant)
        : CVersion(int32_t(mostSignificant >> 16), int32_t(mostSignificant & 0xffff), int32_t(leastSignificant >> 16),
                   int32_t(leastSignificant & 0xffff)) {}
};

class CFileInformation : public CObject, public virtual IFileInformation {
public:
    // Raises CFileNotFoundError when the file is not there.
    explicit CFileInformation(const IURI& uri);

    String getCompanyName() override { return m_texts[0]; }
    String getLegalNotice() override { return m_texts[1]; }
    String getLegalTrademarks() override { return m_texts[2]; }
    String getBuildFileName() override { return m_texts[3]; }
    String getProductName() override { return m_texts[4]; }
    String getProductVersion() override { return m_texts[5]; }
    String getFileDescription() override { return m_texts[6]; }
    String getInternalName() override { return m_texts[7]; }
    bool hasFileVersion() override { return m_version != nullptr; }
    P<CVersion> getFileVersion() override { return m_version; }
    int64_t getFileSize() override { return m_size; }
    P<IFileTimes> getFileTimes() override { return m_times; }

private:
    String m_texts[8];
    P<CVersion> m_version;
    int64_t m_size = 0;
    P<IFileTimes> m_times;
};

}  // namespace vesk::win32
