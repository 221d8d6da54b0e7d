// A disc engine that fails everything and lacks most entry points, for the binding's tests.
#include <cstdint>

#include "quillmere/MovieDisc.h"

namespace {

// An error without any text: its three string getters return null. MovieDisc_getLastError makes a
// new one for each call and hands it to the caller. References aren't counted: addRef does nothing
// and the first release deletes the object, so it must be released exactly once.
class CSilentError final : public moviedisc::IError {
public:
    void release() override { delete this; }
    void addRef() override {}
    int32_t getCode() override { return 7; }
    const char* getString() override { return nullptr; }
    const char* getWhat() override { return nullptr; }
    int32_t getAdditionalCode() override { return 0; }
    const char* getXML() override { return nullptr; }
};

}  // namespace

#define TE_EXPORT extern "C" __attribute__((visibility("default")))

TE_EXPORT moviedisc::IContext* MovieDisc_createContext(int32_t, int32_t) { return nullptr; }
TE_EXPORT moviedisc::IMessage* MovieDisc_createMessage(int32_t) { return nullptr; }
TE_EXPORT moviedisc::IError* MovieDisc_getLastError() { return new CSilentError(); }
