// A disc engine for the factory's tests: only the encoder codec mask, from MGE_TEST_ENCODER_MASK.
#include <cstdint>
#include <cstdlib>

#include "quillmere/MovieDisc.h"

extern "C" __attribute__((visibility("default"))) uint64_t MovieDisc_GetAllowedEncoderCodecs() {
    const char* text = std::getenv("MGE_TEST_ENCODER_MASK");
    return text ? std::strtoull(text, nullptr, 0) : 0;
}

extern "C" __attribute__((visibility("default"))) void MovieDisc_setGraphicsAdapter(int32_t) {}
extern "C" __attribute__((visibility("default"))) void MovieDisc_setFocusWindow(void*) {}
