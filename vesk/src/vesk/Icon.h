// Icons and the factory that loads them from icon URIs.
#pragma once

#include <cstdint>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/URI.h"

namespace vesk {

class IIcon : public virtual IBase {
public:
    virtual void getSize(int32_t& width, int32_t& height) = 0;
};

class IIconFactory : public virtual IBase {
public:
    // Raises CError when nothing could be loaded.
    virtual P<IIcon> loadIcon(const IURI& uri, int32_t width, int32_t height) = 0;
    // The URI of a stock shell icon: 1 document, 2 program, 3 closed folder, 4 open folder, 7 favourites.
    virtual P<IURI> getStockIconURI(int32_t index) = 0;
    // 32-bit pixels, rows top first; a negative stride walks upwards in memory.
    virtual P<IURI> makeEmbeddedIconURI(const void* pixels, int32_t stride, int32_t rows) = 0;
};

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::IIconFactory)
