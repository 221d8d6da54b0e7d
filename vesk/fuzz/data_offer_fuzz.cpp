// Fuzz target of the clipboard reader: another program's targets and payloads, however formed, are read
// within their bytes, and what is read renders again as a data object.
//
// Input: records of one kind byte (target), a 16-bit length and that many payload bytes. Built by
// vesk/fuzz/CMakeLists.txt (FRAMELOOM_FUZZ=ON, clang); its seeds in corpus/data_offer are replayed by the
// test vesk.fuzz.data_offer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/win32/DataObject.h"

namespace {

class CFuzzOffer : public vesk::win32::IDataOffer {
public:
    std::vector<std::pair<std::string, std::string>> records;
    std::vector<std::string> getTargets() override {
        std::vector<std::string> targets;
        for (const auto& r : records) targets.push_back(r.first);
        return targets;
    }
    bool getData(const std::string& target, size_t limit, std::string& out) override {
        for (const auto& r : records)
            if (r.first == target) {
                if (r.second.size() > limit) return false;
                out = r.second;
                return true;
            }
        return false;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vesk;
    CFuzzOffer offer;
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t kind = data[at];
        const size_t length = size_t(data[at + 1] | (data[at + 2] << 8));
        at += 3;
        std::string payload(reinterpret_cast<const char*>(data + at), std::min(length, size - at));
        at += payload.size();
        std::string target;
        switch (kind % 4) {
            case 0: target = win32::kUriListTarget; break;
            case 1: target = win32::kMozUrlTarget; break;
            case 2: {
                // The name runs to the first zero of the payload, the block follows it.
                const size_t zero = payload.find('\0');
                target = std::string(win32::kObjectPtrPrefix) + payload.substr(0, zero);
                payload = zero == std::string::npos ? std::string() : payload.substr(zero + 1);
                break;
            }
            default: target = "application/x-" + std::to_string(kind); break;
        }
        offer.records.emplace_back(target, payload);
    }
    try {
        P<win32::CDataObjectToMultiFormatData> read = create<win32::CDataObjectToMultiFormatData>(offer);
        P<IConstEnum> formats = read->getFormats();
        while (formats->hasMore()) (void)read->getData(String(castTo<IString>(const_cast<IBase*>(formats->nextConst().get()))));
        win32::CMultiFormatDataToDataObject again(read);
        for (const std::string& target : again.getTargets()) {
            std::string bytes;
            (void)again.render(target, bytes);
        }
    } catch (const CException&) {
        // Malformed URIs may raise while being turned into paths; nothing else is expected.
    }
    return 0;
}
