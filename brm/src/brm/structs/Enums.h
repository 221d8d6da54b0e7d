// The coded fields of the BDMV structures: symbols for the dump, validators for reading.
#pragma once

#include <cstdint>
#include <string>

#include "brm/structs/Struct.h"

namespace brm::structs {

enum class Enum {
    PlayListPlaybackType,
    ConnectionCondition,
    MarkType,
    StreamEntryType,
    SubPathType,
    StreamCodingType,
    VideoFormat,
    FrameRate,
    AspectRatio,
    AudioPresentationType,
    SamplingFrequency,
    CharacterCode,
    ClipStreamType,
    ClipApplicationType,
    CpiType,
    EpStreamType,
    TitleObjectType,
    TitleAccessType,
    HdmvTitlePlaybackType,
    BdjTitlePlaybackType,
    HaviConfiguration,
    ApplicationControlCode,
    BdjApplicationType,
    ApplicationBinding,
    AppCacheEntryType,
    NavigationCommand,
};

// The symbol of a value; the "undefined" symbol for -1, the empty text for a value without one.
const char* symbol(Enum kind, int32_t value);
// Whether reading accepts the value; false for enumerations that have no validator of their own.
bool isValid(Enum kind, int32_t value);

bool isVideoCoding(int32_t type);
bool isAudioCoding(int32_t type);
bool isPresentationGraphicsCoding(int32_t type);
bool isInteractiveGraphicsCoding(int32_t type);
bool isTextSubtitleCoding(int32_t type);

namespace dump {
// The field's value and its symbol in "<field>A".
void enumeration(CElement& element, const char* field, int32_t value, Enum kind);
// The symbol alone.
void symbolOnly(CElement& element, const char* field, int32_t value, Enum kind);
}  // namespace dump

}  // namespace brm::structs
