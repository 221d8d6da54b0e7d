// Process-unique 64-bit numbers taken from fresh GUIDs.
#pragma once

#include "vesk/Mutex.h"
#include "vesk/UUID.h"

namespace vesk::win32 {

class CUniqueNumberGenerator : public CObject, public virtual IUniqueNumberGenerator {
public:
    CUniqueNumberGenerator();
    // The last eight bytes of a new random GUID, read little-endian, under the generator's mutex.
    uint64_t getUniqueNumber() override;

private:
    P<IMutex> m_mutex;
};

}  // namespace vesk::win32
