#pragma once
// What video plug-ins render with on the GPU: textures and render targets counted by one manager,
// a stack of render targets, and shader materials compiled once per key.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kmf2/video/Irrlicht.h"
#include "vesk/Mutex.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"

namespace kmf2::video {

class ITextureManager : public virtual vesk::IBase {
public:
    // A size×size texture with every pixel set to the A8R8G8B8 colour.
    virtual irr::video::ITexture* createFilledTexture(int size, const uint32_t* colour) = 0;
    virtual irr::video::ITexture* createTexture(int size) = 0;
    virtual irr::video::ITexture* createRenderTarget(int width, int height) = 0;
    virtual void synchronize() = 0;
    // The picture file scaled to a square of its larger side.
    virtual irr::video::ITexture* loadTexture(const vesk::IURI* uri) = 0;
    virtual void releaseTexture(irr::video::ITexture* texture) = 0;
    virtual int getTextureCount() = 0;
    virtual int64_t getTextureBytes() = 0;
};

class IRenderTextureStack : public virtual vesk::IBase {
public:
    virtual bool isEmpty() = 0;
    // Binds the target, clearing colour and depth with the colour.
    virtual void push(irr::video::ITexture* target, irr::video::SColor colour) = 0;
    // Back to the frame buffer, then to the new top if there is one; nothing on an empty stack.
    virtual void pop() = 0;
};

// Sets the constants of one owner's material while it is drawn.
class IShaderConstantSetter : public virtual vesk::IBase {
public:
    virtual void setConstants(irr::video::IMaterialRendererServices* services, intptr_t userValue) = 0;
};

class IPixelShaderManager : public virtual vesk::IBase {
public:
    // The material type of the file's entries over the base material, compiled once per key; the
    // owner's constants are set by the setter from then on. Raises CKMFError when it does not compile.
    virtual int32_t getShaderMaterial(const irr::video::SMaterial& owner, const vesk::IURI* shaderFile,
                                      const vesk::String& vertexEntry, const vesk::String& pixelEntry,
                                      irr::video::E_MATERIAL_TYPE baseMaterial, IShaderConstantSetter* setter,
                                      intptr_t userValue, bool shaderModel3) = 0;
    virtual void releaseOwner(const irr::video::SMaterial& owner) = 0;
};

class CTextureManager : public vesk::CObject, public virtual ITextureManager {
public:
    explicit CTextureManager(irr::video::IVideoDriver* driver);
    ~CTextureManager() override;

    irr::video::ITexture* createFilledTexture(int size, const uint32_t* colour) override;
    irr::video::ITexture* createTexture(int size) override;
    irr::video::ITexture* createRenderTarget(int width, int height) override;
    void synchronize() override;
    irr::video::ITexture* loadTexture(const vesk::IURI* uri) override;
    void releaseTexture(irr::video::ITexture* texture) override;
    int getTextureCount() override;
    int64_t getTextureBytes() override;

private:
    void setCreationFlags();

    irr::video::IVideoDriver* m_driver;
    vesk::P<vesk::IMutex> m_lock;
    int m_count = 0;
    int64_t m_bytes = 0;
};

class CRenderTextureStack : public vesk::CObject, public virtual IRenderTextureStack {
public:
    explicit CRenderTextureStack(irr::video::IVideoDriver* driver);
    ~CRenderTextureStack() override;

    bool isEmpty() override { return m_targets.empty(); }
    void push(irr::video::ITexture* target, irr::video::SColor colour) override;
    void pop() override;

private:
    irr::video::IVideoDriver* m_driver;
    std::vector<irr::video::ITexture*> m_targets;
};

class CPixelShaderManager;

class CShaderConstantMaterialSetCallBack : public irr::video::IShaderConstantSetCallBack {
public:
    explicit CShaderConstantMaterialSetCallBack(CPixelShaderManager* manager) : m_manager(manager) {}
    void OnSetMaterial(const irr::video::SMaterial& material) override { m_material = &material; }
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;
    // The material outlives its manager in the driver; it then sets nothing.
    void detach() { m_manager = nullptr; }

private:
    CPixelShaderManager* m_manager;
    const irr::video::SMaterial* m_material = nullptr;
};

class CPixelShaderManager : public vesk::CObject, public virtual IPixelShaderManager {
public:
    explicit CPixelShaderManager(irr::video::IVideoDriver* driver);
    ~CPixelShaderManager() override;

    int32_t getShaderMaterial(const irr::video::SMaterial& owner, const vesk::IURI* shaderFile,
                              const vesk::String& vertexEntry, const vesk::String& pixelEntry,
                              irr::video::E_MATERIAL_TYPE baseMaterial, IShaderConstantSetter* setter,
                              intptr_t userValue, bool shaderModel3) override;
    void releaseOwner(const irr::video::SMaterial& owner) override;

    // From the callback, on the rendering thread.
    void setConstants(const irr::video::SMaterial* material, irr::video::IMaterialRendererServices* services);

    // The two words of a material that carry its owner's identity.
    static uint64_t ownerKey(const irr::video::SMaterial& material);
    static void setOwnerKey(irr::video::SMaterial& material, uint64_t key);

private:
    struct SOwner {
        std::string key;
        vesk::P<IShaderConstantSetter> setter;
        intptr_t userValue = 0;
    };

    irr::video::IVideoDriver* m_driver;
    vesk::P<vesk::IMutex> m_lock;
    std::map<std::string, int32_t> m_materials;
    std::map<uint64_t, SOwner> m_owners;
    // Kept alive by their materials in the driver, which this manager holds.
    std::vector<CShaderConstantMaterialSetCallBack*> m_callbacks;
};

// The whole content of the stream the URI names; raises CKMFError when it cannot be read.
vesk::String loadFileIntoStream(const vesk::IURI* uri);

}  // namespace kmf2::video
