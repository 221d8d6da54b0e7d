#include "vesk/win32/UniqueNumber.h"

#include <uuid/uuid.h>

namespace vesk::win32 {

CUniqueNumberGenerator::CUniqueNumberGenerator() : m_mutex(createMutex()) {}

uint64_t CUniqueNumberGenerator::getUniqueNumber() {
    CMutexLock lock(m_mutex);
    uuid_t id;
    uuid_generate_random(id);
    uint64_t number = 0;
    for (int i = 15; i >= 8; --i) number = (number << 8) | id[i];
    return number;
}

}  // namespace vesk::win32

namespace vesk {
void createUniqueNumberGenerator(P<IUniqueNumberGenerator>& out) { out = create<win32::CUniqueNumberGenerator>(); }
}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::IUniqueNumberGenerator, vesk::createUniqueNumberGenerator)
