// The error of the movie and disc menu description readers and writers.
#pragma once

#include "vesk/Exception.h"

namespace brm::discmenuxml {

class CDiscMenuError : public vesk::CError {
public:
    explicit CDiscMenuError(const vesk::String& text, const vesk::String& name = vesk::String())
        : vesk::CError(text, name) {}
    CDiscMenuError(const CDiscMenuError& other) = default;
};

}  // namespace brm::discmenuxml
