/*
 * Carries one picture across the pipe, either whole or as a note of where its bytes lie in shared
 * memory. The constructor used decides the way: a ring, a writer with an offset, slots to read
 * from, or none of these for the plain form. serialize writes a type code first, and deserialize
 * picks the matching reader by that code, so both must agree on the order.
 */
#include "kmf2/remote/PictureRemote.h"

namespace kmf2::common {

CKMFPictureRemote::CKMFPictureRemote(IKMFPicture* picture, vesk::IMemoryManager* memory)
    : m_picture(vesk::P<IKMFPicture>::share(picture)), m_memory(vesk::P<vesk::IMemoryManager>::share(memory)) {}

CKMFPictureRemote::CKMFPictureRemote(IKMFPicture* picture, vesk::IMemoryManager* memory, CSharedFrameRing* ring)
    : CKMFPictureRemote(picture, memory) {
    m_ring = ring;
}

CKMFPictureRemote::CKMFPictureRemote(IKMFPicture* picture, vesk::IMemoryManager* memory, CDecodedFrameWriter* writer,
                                     int64_t offset)
    : CKMFPictureRemote(picture, memory) {
    m_writer = writer;
    m_offset = offset;
}

CKMFPictureRemote::CKMFPictureRemote(vesk::IMemoryManager* memory, const vesk::P<CDecodedFrameSlots>& slots)
    : CKMFPictureRemote(nullptr, memory) {
    m_slots = slots;
}

// A slot the slave filled for a picture that never went frees here, or it would stay the program's for good.
CKMFPictureRemote::~CKMFPictureRemote() {
    // m_described marks a slot whose place serialize has begun to send; such a slot must not be
    // given back from this side.
    if (m_writer && m_offset >= 0 && !m_described) m_writer->dropUnsent(m_picture.get(), m_offset);
}

void CKMFPictureRemote::serialize(vesk::IDataOutStream* out) {
    if (!m_picture) throw CKMFError(vesk::String(u"CKMFPictureRemote: no picture to send"));
    // When the ring does not take the picture, the code falls through and the bytes go through the
    // stream.
    if (m_ring && writeSharedPicture(*m_ring, m_picture.get(), out)) return;
    if (m_writer && m_offset >= 0) {
        // Set before the call, so that the destructor does not drop the slot even if describe
        // throws halfway.
        m_described = true;
        m_writer->describe(m_picture.get(), m_offset, out);
        return;
    }
    out->writeInt(m_picture->getType());
    m_picture->serialize(out);
}

bool CKMFPictureRemote::deserialize(vesk::IDataInStream* in) {
    // Lets go of an earlier picture first, so an unknown code leaves the carrier empty.
    m_picture.reset();
    const int32_t type = in->readInt();
    if (type == kSharedPictureCode) {
        // With slots the place is looked up in the program's own memory; without them it is read
        // as a picture from a ring.
        m_picture = m_slots ? readDecodedPicture(in, m_memory.get(), m_slots.get()) : readSharedPicture(in, m_memory.get());
        return true;
    }
    // The code comes from the other process, so its range is checked before it selects a layout.
    vesk::P<IKMFPictureInt> picture =
        type >= kPictureRGB && type <= kPictureYV12 ? makeEmptyPicture(type, m_memory.get()) : nullptr;
    if (!picture)
        throw vesk::CRemoteException(vesk::String(u"CKMFPictureRemote: unknown picture type received"), vesk::String());
    // A half-read picture would hand out bytes that never arrived.
    const bool read = picture->deserialize(in);
    m_picture = picture;
    return read;
}

}  // namespace kmf2::common
