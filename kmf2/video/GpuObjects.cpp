/*
 * Creates and counts Irrlicht textures and render targets, binds targets as a stack and compiles
 * shader materials on first use. The texture and shader managers each guard their own records with
 * a mutex, and all three classes hold a driver reference from constructor to destructor. For
 * shaders, control returns later: while a material is drawn, the driver calls the callback, which
 * passes the material to the manager, which finds the owner by two words in that material and runs
 * its setter. An owner's key must therefore be in its material before it is registered or drawn.
 */
#include "kmf2/video/GpuObjects.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "freeimage/FreeImageReader.h"
#include "kmf2/common/KMFError.h"
#include "vesk/CodePoints.h"
#include "vesk/Pathes.h"
#include "vesk/StreamAdapters.h"
#include "vesk/StreamManager.h"

namespace kmf2::video {

namespace {

// Shared by "rt_" and "nt_" names of every manager of the process.
std::atomic<int> g_textureCounter{0};

// Inclusive limit for each side of textures and render targets; loaded pictures meet it too,
// through createTexture.
constexpr int kMaxSize = 4096;

// A format with a single number simply ignores b.
[[noreturn]] void raise(const char* format, int a, int b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    throw common::CKMFError(vesk::String::fromStdString(text));
}

// Counts four bytes per pixel of the size the driver reports, so 256x128 gives 131072. Adding and
// releasing both use this function, which keeps the total balanced.
int64_t textureBytes(irr::video::ITexture* texture) {
    const irr::core::dimension2du size = texture->getSize();
    return int64_t(size.Width) * size.Height * 4;
}

}  // namespace

CTextureManager::CTextureManager(irr::video::IVideoDriver* driver) : m_driver(driver), m_lock(vesk::createMutex()) {
    m_driver->grab();
}

CTextureManager::~CTextureManager() { m_driver->drop(); }

// These flags are state of the driver, not of one texture, so they are set again before creation.
// The fill code writes four bytes per pixel and relies on the 32-bit format.
void CTextureManager::setCreationFlags() {
    m_driver->setTextureCreationFlag(irr::video::ETCF_ALWAYS_32_BIT, true);
    m_driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
}

irr::video::ITexture* CTextureManager::createFilledTexture(int size, const uint32_t* colour) {
    irr::video::ITexture* texture = createTexture(size);
    auto* rows = static_cast<uint8_t*>(texture->lock());
    if (rows) {
        // The pitch is the byte distance between rows and can exceed size * 4, so each row start
        // is computed from it.
        const uint32_t pitch = texture->getPitch();
        for (int y = 0; y < size; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(rows + size_t(y) * pitch);
            for (int x = 0; x < size; ++x) row[x] = *colour;
        }
        texture->unlock();
    }
    // When the lock fails, the texture is still returned and counted, but its pixels are not
    // filled.
    return texture;
}

irr::video::ITexture* CTextureManager::createTexture(int size) {
    if (size < 1 || size > kMaxSize) raise("invalid texture size %d", size);
    vesk::CMutexLock lock(m_lock);
    setCreationFlags();
    char name[16];
    // Each manager has its own mutex, so the atomic counter is what keeps names distinct between
    // managers. Both prefixes draw from it: nt_1 may be followed by rt_2.
    std::snprintf(name, sizeof name, "nt_%d", ++g_textureCounter);
    irr::video::ITexture* texture =
        m_driver->addTexture(irr::core::dimension2du(size, size), name, irr::video::ECF_A8R8G8B8);
    if (!texture) throw common::CKMFError("could not allocate texture");
    ++m_count;
    m_bytes += textureBytes(texture);
    return texture;
}

irr::video::ITexture* CTextureManager::createRenderTarget(int width, int height) {
    if (width < 1 || width > kMaxSize || height < 1 || height > kMaxSize)
        raise("invalid rendertexture size %dx%d", width, height);
    vesk::CMutexLock lock(m_lock);
    char name[16];
    std::snprintf(name, sizeof name, "rt_%d", ++g_textureCounter);
    irr::video::ITexture* texture =
        m_driver->addRenderTargetTexture(irr::core::dimension2du(width, height), name, irr::video::ECF_A8R8G8B8);
    if (!texture) throw common::CKMFError("could not allocate rendertarget texture");
    ++m_count;
    m_bytes += textureBytes(texture);
    return texture;
}

// Waits until whichever thread holds the lock has left it; no driver call is made.
void CTextureManager::synchronize() { vesk::CMutexLock lock(m_lock); }

irr::video::ITexture* CTextureManager::loadTexture(const vesk::IURI* uri) {
    setCreationFlags();
    const vesk::String path = uri ? vesk::pathOfURI(uri, false) : vesk::String();
    const std::u16string wide = path.isNull() ? std::u16string() : vesk::codepoints::wideKeepingBytes(path);
    vesk::P<freeimage::IFreeImageReader> reader =
        vesk::getGlobal<freeimage::IFreeImageFactory>()->createFileReader(wide);
    try {
        reader->load();
    } catch (const freeimage::CError& error) {
        throw common::CKMFError(vesk::String::fromStdString(error.what()));
    }
    // The first load serves only to learn the dimensions. A 640x480 picture gives side 640, and
    // the second load then delivers it at 640x640, matching the square texture created below.
    const int side = std::max(reader->getWidth(), reader->getHeight());
    reader->unload();
    reader->setTargetSize(side, side, true);
    reader->load();
    irr::video::ITexture* texture = createTexture(side);
    auto* rows = static_cast<uint8_t*>(texture->lock());
    if (rows) {
        reader->copyPixels(rows, int(texture->getPitch()));
        texture->unlock();
    }
    reader->unload();
    return texture;
}

// Takes textures and render targets alike, but only those made by this manager, since the counters
// drop without a check. Null is ignored.
void CTextureManager::releaseTexture(irr::video::ITexture* texture) {
    if (!texture) return;
    vesk::CMutexLock lock(m_lock);
    --m_count;
    // The size must be read before removeTexture, which may destroy the texture.
    m_bytes -= textureBytes(texture);
    m_driver->removeTexture(texture);
}

int CTextureManager::getTextureCount() {
    vesk::CMutexLock lock(m_lock);
    return m_count;
}

int64_t CTextureManager::getTextureBytes() {
    vesk::CMutexLock lock(m_lock);
    return m_bytes;
}

CRenderTextureStack::CRenderTextureStack(irr::video::IVideoDriver* driver) : m_driver(driver) { m_driver->grab(); }

CRenderTextureStack::~CRenderTextureStack() { m_driver->drop(); }

// The stack keeps a bare pointer without grabbing it, so the target must stay alive until it is
// popped.
void CRenderTextureStack::push(irr::video::ITexture* target, irr::video::SColor colour) {
    m_targets.push_back(target);
    m_driver->setRenderTarget(target, true, true, colour);
}

void CRenderTextureStack::pop() {
    if (m_targets.empty()) return;
    m_targets.pop_back();
    // Both binds clear colour and depth. With A below B, popping B binds the frame buffer and then
    // A, and what A held before is cleared.
    m_driver->setRenderTarget(nullptr, true, true, irr::video::SColor(0));
    if (!m_targets.empty()) m_driver->setRenderTarget(m_targets.back(), true, true, irr::video::SColor(0));
}

// One callback serves every owner sharing a compiled material, so the material remembered by
// OnSetMaterial decides whose constants are set.
void CShaderConstantMaterialSetCallBack::OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32) {
    if (m_manager) m_manager->setConstants(m_material, services);
}

CPixelShaderManager::CPixelShaderManager(irr::video::IVideoDriver* driver)
    : m_driver(driver), m_lock(vesk::createMutex()) {
    m_driver->grab();
}

CPixelShaderManager::~CPixelShaderManager() {
    // Detaching comes before the driver is dropped: the driver's materials keep the callbacks
    // alive, and dropping the last driver reference could destroy them.
    for (CShaderConstantMaterialSetCallBack* callback : m_callbacks) callback->detach();
    m_driver->drop();
}

// Copies the raw bits of the two float parameters without numeric conversion. Words 2 and 1 give
// 0x0000000100000002. Materials with equal words count as the same owner.
uint64_t CPixelShaderManager::ownerKey(const irr::video::SMaterial& material) {
    uint32_t low = 0, high = 0;
    std::memcpy(&low, &material.MaterialTypeParam, 4);
    std::memcpy(&high, &material.MaterialTypeParam2, 4);
    return uint64_t(high) << 32 | low;
}

void CPixelShaderManager::setOwnerKey(irr::video::SMaterial& material, uint64_t key) {
    const uint32_t low = uint32_t(key), high = uint32_t(key >> 32);
    std::memcpy(&material.MaterialTypeParam, &low, 4);
    std::memcpy(&material.MaterialTypeParam2, &high, 4);
}

int32_t CPixelShaderManager::getShaderMaterial(const irr::video::SMaterial& owner, const vesk::IURI* shaderFile,
                                               const vesk::String& vertexEntry, const vesk::String& pixelEntry,
                                               irr::video::E_MATERIAL_TYPE baseMaterial,
                                               IShaderConstantSetter* setter, intptr_t userValue,
                                               bool shaderModel3) {
    vesk::CMutexLock lock(m_lock);
    const std::string uriText = shaderFile ? shaderFile->toString().toStdString() : std::string();
    const std::string vertex = vertexEntry.isNull() ? std::string() : vertexEntry.toStdString();
    const std::string pixel = pixelEntry.isNull() ? std::string() : pixelEntry.toStdString();
    // Owners asking for the same file, entries and base material share one compiled material.
    const std::string key = uriText + "-" + vertex + "-" + pixel + "-" + std::to_string(int(baseMaterial));
    auto cached = m_materials.find(key);
    int32_t material = 0;
    if (cached != m_materials.end()) {
        material = cached->second;
    } else {
        const std::string text = loadFileIntoStream(shaderFile).toStdString();
        // GLSL starts every stage at main: each stage gets the file behind its own prefix.
        const std::string vertexProgram = "#version 120\n#define VERTEX\n#define " + vertex + " main\n" + text;
        // GLSL wants the version directive ahead of other code, so the prefix supplies it. With
        // pixel entry "ps", the define turns "void ps()" into "void main()", while PIXEL lets the
        // file leave out vertex code.
        const std::string pixelProgram = "#version 120\n#define PIXEL\n#define " + pixel + " main\n" + text;
        auto* callback = new CShaderConstantMaterialSetCallBack(this);
        using namespace irr::video;
        const E_VERTEX_SHADER_TYPE vertexTarget = shaderModel3 ? EVST_VS_3_0 : EVST_VS_2_0;
        const E_PIXEL_SHADER_TYPE pixelTarget = shaderModel3 ? EPST_PS_3_0 : EPST_PS_2_0;
        IGPUProgrammingServices* services = m_driver->getGPUProgrammingServices();
        material = services ? services->addHighLevelShaderMaterial(
                                  vertexProgram.c_str(), vertex.c_str(), vertexTarget, pixelProgram.c_str(),
                                  pixel.c_str(), pixelTarget, nullptr, "main", EGST_GS_4_0, irr::scene::EPT_TRIANGLES,
                                  irr::scene::EPT_TRIANGLES, 0, callback, baseMaterial, 0, EGSL_DEFAULT)
                            : -1;
        // Only a successful material holds its own reference to the callback. After a failure the
        // drop below destroys it, so it must not enter the list.
        if (material >= 0) m_callbacks.push_back(callback);
        callback->drop();
        if (material < 0)
            throw common::CKMFError(vesk::String::fromStdString("could not compile shader " + key));
        // Reached only after success, so a failed key is compiled again on the next request.
        m_materials[key] = material;
    }
    SOwner record;
    record.key = key;
    record.setter = vesk::P<IShaderConstantSetter>::share(setter);
    record.userValue = userValue;
    // Runs for cached materials too. Registering the same owner again replaces its setter and user
    // value.
    m_owners[ownerKey(owner)] = std::move(record);
    return material;
}

// Forgets only the owner's setter; the compiled material stays cached for others. An unknown owner
// changes nothing.
void CPixelShaderManager::releaseOwner(const irr::video::SMaterial& owner) {
    vesk::CMutexLock lock(m_lock);
    m_owners.erase(ownerKey(owner));
}

void CPixelShaderManager::setConstants(const irr::video::SMaterial* material,
                                       irr::video::IMaterialRendererServices* services) {
    if (!material) return;
    // The lock is held while the setter runs, so releaseOwner on another thread waits until the
    // constants are set.
    vesk::CMutexLock lock(m_lock);
    auto found = m_owners.find(ownerKey(*material));
    if (found != m_owners.end() && found->second.setter)
        found->second.setter->setConstants(services, found->second.userValue);
}

vesk::String loadFileIntoStream(const vesk::IURI* uri) {
    const vesk::String uriText = uri ? uri->toString() : vesk::String::makeEmpty();
    vesk::P<vesk::IInStream> in;
    try {
        if (uri) in = vesk::openInStream(*uri, 1);
    } catch (const vesk::CException&) {
    }
    // A null URI and a failed open both end here, as the same kind of error.
    if (!in) throw common::CKMFError(common::formatMessage("loadFileIntoStream: could not read %s", {uriText}));
    vesk::P<vesk::CStringOutStream> out = vesk::create<vesk::CStringOutStream>(0x20000);
    char block[1024];
    // Writes only the bytes actually read: 2500 bytes may arrive as 1024, 1024 and 452.
    for (int32_t got; (got = in->read(block, sizeof block)) > 0;) out->write(block, got);
    return out->getString();
}

}  // namespace kmf2::video
