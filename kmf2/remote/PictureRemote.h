#pragma once
// The carrier of a picture over the slave's pipe: the layout's type code, then the picture's own form.
#include "kmf2/common/Picture.h"
#include "kmf2/remote/SharedFrames.h"

namespace kmf2::common {

class IKMFPictureRemote : public virtual IKMFPictureInt {
public:
    virtual vesk::P<IKMFPicture> getPicture() = 0;
};

// Its own picture operations are inert; only the carried picture matters.
class CKMFPictureRemote : public vesk::CObject, public virtual IKMFPictureRemote {
public:
    CKMFPictureRemote(IKMFPicture* picture, vesk::IMemoryManager* memory);
    // The picture's bytes go through the ring's next slot, only their place through the stream.
    CKMFPictureRemote(IKMFPicture* picture, vesk::IMemoryManager* memory, CSharedFrameRing* ring);
    // A decoded picture the slave put into the program's slot at offset.
    CKMFPictureRemote(IKMFPicture* picture, vesk::IMemoryManager* memory, CDecodedFrameWriter* writer, int64_t offset);
    // Reads pictures that lie in the program's own slots.
    CKMFPictureRemote(vesk::IMemoryManager* memory, const vesk::P<CDecodedFrameSlots>& slots);
    ~CKMFPictureRemote() override;

    vesk::P<IKMFPicture> getPicture() override { return m_picture; }

    void serialize(vesk::IDataOutStream* out) override;
    // An unknown type code raises CRemoteException; a picture that fails to read is dropped.
    bool deserialize(vesk::IDataInStream* in) override;

    double getTimestamp() override { return 0.0; }
    void setTimestamp(double) override {}
    int32_t getWidth() override { return 0; }
    int32_t getHeight() override { return 0; }
    bool isBottomUp() override { return false; }
    vesk::P<vesk::IMemoryBlock> getImageRect(int32_t, int32_t, int32_t, int32_t) override { return nullptr; }
    void copyRect(uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    vesk::P<IKMFPicture> toRGBPicture() override { return nullptr; }
    int32_t getType() override { return 0; }
    vesk::P<vesk::IMemoryBlock> getImagePlane(int32_t, int32_t, int32_t, int32_t, int32_t) override { return nullptr; }
    void clear(uint8_t*, int32_t, int32_t, int32_t) override {}
    void copyPlanes(uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                    int32_t) override {}
    vesk::String getShaderName() override { return vesk::String(); }
    void reduceToQuarter() override {}

private:
    vesk::P<IKMFPicture> m_picture;
    vesk::P<vesk::IMemoryManager> m_memory;
    CSharedFrameRing* m_ring = nullptr;
    CDecodedFrameWriter* m_writer = nullptr;
    int64_t m_offset = -1;
    bool m_described = false;
    vesk::P<CDecodedFrameSlots> m_slots;
};

}  // namespace kmf2::common
