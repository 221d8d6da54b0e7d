// The GPU objects on Irrlicht's OpenGL driver (Mesa's llvmpipe under Xvfb): textures and render
// targets, the render-target stack, shader materials, and the YUV shaders against the colour kernels.
#include <filesystem>
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kmf2/common/ColourConversion.h"
#include "kmf2/common/KMFError.h"
#include "kmf2/common/Picture.h"
#include "kmf2/video/KMFContextVideo.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryManager.h"
#include "vesk/Pathes.h"
#include "../../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/kmf2_GpuObjects_test.XXXXXX");

namespace {

using namespace kmf2::video;

// One Irrlicht device serves the whole suite, while each test gets its own context and managers.
// Texture counts therefore start at 0 in each test, but whatever the driver itself keeps, such as
// registered shader materials, carries over.
class GpuObjects : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Leaves the device null, which SetUp() turns into a skip of each test.
        if (!std::getenv("DISPLAY")) return;
        irr::SIrrlichtCreationParameters params;
        params.DriverType = irr::video::EDT_OPENGL;
        params.WindowSize = irr::core::dimension2du(64, 64);
        params.LoggingLevel = irr::ELL_NONE;
        s_device = irr::createDeviceEx(params);
    }
    static void TearDownTestSuite() {
        // The device comes from a create function, so the suite owns one reference and must drop
        // it. The driver belongs to the device and is not dropped separately.
        if (s_device) s_device->drop();
        s_device = nullptr;
    }
    void SetUp() override {
        // The skip returns from SetUp() before the null device is used, and GoogleTest then does
        // not run the test body.
        if (!s_device) GTEST_SKIP() << "no OpenGL device (the tests run under xvfb-run)";
        driver = s_device->getVideoDriver();
        context = makeContextVideo(driver);
        textures = context->getTextureManager();
    }

    // Returns the text of the CKMFError that the call raises. A call that raises nothing yields
    // "no error", so a comparison with the expected text fails readably; other exceptions pass
    // through to GoogleTest.
    std::string message(const std::function<void()>& call) {
        try {
            call();
        } catch (const kmf2::common::CKMFError& error) {
            return error.what();
        }
        return "no error";
    }

    static irr::IrrlichtDevice* s_device;
    irr::video::IVideoDriver* driver = nullptr;
    vesk::P<CKMFContextVideo> context;
    vesk::P<ITextureManager> textures;
};

irr::IrrlichtDevice* GpuObjects::s_device = nullptr;

TEST_F(GpuObjects, ContextWithDriverHasItsObjects) {
    EXPECT_TRUE(context->getTextureManager());
    EXPECT_TRUE(context->getRenderTextureStack());
    EXPECT_TRUE(context->getPixelShaderManager());
    // Repeats the constructor's rule: a driver maximum of 16384 gives 4096, and one of 2048 gives
    // 2048.
    EXPECT_EQ(context->getMaxTextureSize(), driver->getMaxTextureSize().Width >= 4096 ? 4096 : 2048);
}

TEST_F(GpuObjects, TexturesAreCheckedNamedAndCounted) {
    // Exactly at the limit and so accepted, while 4097 below is one too many. At 4 bytes per texel
    // it counts 67,108,864 bytes.
    irr::video::ITexture* big = textures->createRenderTarget(4096, 4096);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(textures->getTextureCount(), 1);
    EXPECT_EQ(textures->getTextureBytes(), int64_t(4096) * 4096 * 4);
    EXPECT_EQ(message([&] { textures->createRenderTarget(4097, 16); }), "invalid rendertexture size 4097x16");
    EXPECT_EQ(message([&] { textures->createRenderTarget(0, 16); }), "invalid rendertexture size 0x16");
    EXPECT_EQ(message([&] { textures->createTexture(0); }), "invalid texture size 0");
    EXPECT_EQ(message([&] { textures->createTexture(4097); }), "invalid texture size 4097");
    // The four rejected calls left no trace in the count.
    EXPECT_EQ(textures->getTextureCount(), 1);

    irr::video::ITexture* target = textures->createRenderTarget(32, 16);
    const uint32_t red = 0xFFFF0000;
    irr::video::ITexture* filled = textures->createFilledTexture(8, &red);
    // Cuts off "rt_" and reads the number behind it. The test compares names only relative to this
    // number, so it does not depend on how many textures were made before.
    const int number = std::stoi(std::string(target->getName().getPath().c_str()).substr(3));
    EXPECT_EQ(std::string(target->getName().getPath().c_str()), "rt_" + std::to_string(number));
    // Render targets and plain textures draw on one counter: the texture made right after the
    // target has the next number, only with another prefix.
    EXPECT_EQ(std::string(filled->getName().getPath().c_str()), "nt_" + std::to_string(number + 1));
    EXPECT_EQ(textures->getTextureCount(), 3);
    EXPECT_EQ(textures->getTextureBytes(), int64_t(4096) * 4096 * 4 + 32 * 16 * 4 + 8 * 8 * 4);
    const auto* pixels = static_cast<const uint32_t*>(filled->lock(irr::video::ETLM_READ_ONLY));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], red);
    // The pitch is in bytes, so it is divided by 4 to step in texels. With a pitch of 32 this is
    // index 8 * 7 + 7 = 63, the last texel of the 8x8 texture.
    EXPECT_EQ(pixels[filled->getPitch() / 4 * 7 + 7], red);
    filled->unlock();

    // Released in another order than created, which shows that each release subtracts that
    // texture's own size: only the 32x16 target with its 2048 bytes is left.
    textures->releaseTexture(big);
    textures->releaseTexture(filled);
    EXPECT_EQ(textures->getTextureCount(), 1);
    EXPECT_EQ(textures->getTextureBytes(), 32 * 16 * 4);
    textures->releaseTexture(target);
    EXPECT_EQ(textures->getTextureCount(), 0);
    EXPECT_EQ(textures->getTextureBytes(), 0);
    textures->synchronize();
}

TEST_F(GpuObjects, LoadTextureMakesASquareOfTheLargerSide) {
    std::string folder = (std::filesystem::temp_directory_path() / "kmf2_video_XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the string itself, so folder must be a writable string
    // and holds the real name only afterwards.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = std::string(folder) + "/photo.png";
    FIBITMAP* bitmap = FreeImage_Allocate(300, 200, 32);
    ASSERT_NE(bitmap, nullptr);
    for (unsigned y = 0; y < 200; ++y) {
        // Each row is fetched by its own pointer, so padding between rows does not matter.
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(bitmap, y));
        for (unsigned x = 0; x < 300; ++x) row[x] = 0xFF00FF00;  // green, opaque
    }
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0));
    FreeImage_Unload(bitmap);

    irr::video::ITexture* texture = textures->loadTexture(vesk::uriFromPath(vesk::String::fromStdString(path)).get());
    ASSERT_NE(texture, nullptr);
    // The larger side, 300, is used for both sides, which makes 300 * 300 * 4 = 360,000 bytes.
    EXPECT_EQ(texture->getSize(), irr::core::dimension2du(300, 300));
    EXPECT_EQ(textures->getTextureBytes(), 300 * 300 * 4);
    const auto* pixels = static_cast<const uint32_t*>(texture->lock(irr::video::ETLM_READ_ONLY));
    ASSERT_NE(pixels, nullptr);
    // Texel (150, 150) lies within the picture whether its 200 rows sit at the top, in the middle
    // or at the bottom of the 300, or are stretched. Green also reads the same if red and blue
    // trade places.
    EXPECT_EQ(pixels[texture->getPitch() / 4 * 150 + 150], 0xFF00FF00u);
    texture->unlock();
    textures->releaseTexture(texture);

    EXPECT_THROW(textures->loadTexture(vesk::uriFromPath(vesk::String::fromStdString(path + ".none")).get()),
                 kmf2::common::CKMFError);
    // Covers both the release above and the failed load, which must not be counted.
    EXPECT_EQ(textures->getTextureCount(), 0);
    std::remove(path.c_str());
    // rmdir removes only an empty folder, so the file has to go first.
    rmdir(folder.c_str());
}

// Reads the first texel back from the GPU, or 0 when the texture cannot be locked. Call it when
// the target is no longer bound, so that drawing into it has ended.
uint32_t firstPixel(irr::video::ITexture* target) {
    const auto* pixels = static_cast<const uint32_t*>(target->lock(irr::video::ETLM_READ_ONLY));
    const uint32_t value = pixels ? pixels[0] : 0;
    target->unlock();
    return value;
}

TEST_F(GpuObjects, RenderTargetStackBindsTheTop) {
    vesk::P<IRenderTextureStack> stack = context->getRenderTextureStack();
    EXPECT_TRUE(stack->isEmpty());
    // Popping an empty stack is allowed and changes nothing.
    stack->pop();
    EXPECT_TRUE(stack->isEmpty());

    irr::video::ITexture* first = textures->createRenderTarget(16, 16);
    irr::video::ITexture* second = textures->createRenderTarget(16, 16);
    // Neither the colour nor the depth buffer of the window is cleared; the targets get their
    // colours from push().
    driver->beginScene(false, false);
    stack->push(first, irr::video::SColor(255, 255, 0, 0));
    stack->push(second, irr::video::SColor(255, 0, 255, 0));
    // Takes the second target off, after which the first has to be bound again without a new push.
    stack->pop();
    EXPECT_FALSE(stack->isEmpty());
    // Whatever is drawn now lands in the first target.
    driver->draw2DRectangle(irr::video::SColor(255, 0, 0, 255), irr::core::recti(0, 0, 16, 16));
    stack->pop();
    driver->endScene();
    EXPECT_TRUE(stack->isEmpty());
    // Blue comes from the rectangle. Had the pop bound the window or left the second target bound,
    // the first would still show its red clear colour.
    EXPECT_EQ(firstPixel(first), 0xFF0000FFu);
    // The second target keeps the green it was cleared to, as nothing was drawn while it was
    // bound.
    EXPECT_EQ(firstPixel(second), 0xFF00FF00u);
    textures->releaseTexture(first);
    textures->releaseTexture(second);
}

// Records how often the shader manager calls it and with which user value, which tells the tests
// whose registration a draw used. It can also feed the YUV shaders their picture size and texture
// side.
class CCountingSetter : public vesk::CObject, public virtual IShaderConstantSetter {
public:
    void setConstants(irr::video::IMaterialRendererServices* services, intptr_t userValue) override {
        ++calls;
        lastValue = userValue;
        // The size stays 0 in tests that only count calls, and then no constants are sent.
        if (size[0] > 0) {
            services->setPixelShaderConstant("pictureSize", size, 2);
            services->setPixelShaderConstant("textureSide", &side, 1);
        }
    }
    int calls = 0;
    intptr_t lastValue = 0;
    float size[2] = {0, 0};
    float side = 0;
};

// KMF2_VIDEO_SHADERS is a macro that has to name the shader folder as a string when this file is
// compiled.
vesk::P<vesk::IURI> shaderFile(const char* name) {
    return vesk::uriFromPath(vesk::String::fromStdString(std::string(KMF2_VIDEO_SHADERS) + "/" + name));
}

// Draws a quad over the whole bound target with the material.
void drawQuad(irr::video::IVideoDriver* driver, const irr::video::SMaterial& material) {
    // With all three matrices set to identity the vertex positions are clip coordinates, so
    // corners at -1 and 1 cover the target whatever its size.
    driver->setTransform(irr::video::ETS_PROJECTION, irr::core::IdentityMatrix);
    driver->setTransform(irr::video::ETS_VIEW, irr::core::IdentityMatrix);
    driver->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
    driver->setMaterial(material);
    const irr::video::SColor white(255, 255, 255, 255);
    // The v coordinate is 0 at the top edge (y = 1) and 1 at the bottom, so row 0 of the texture
    // is drawn at the top.
    irr::video::S3DVertex corners[4] = {
        {-1, -1, 0, 0, 0, 1, white, 0, 1}, {1, -1, 0, 0, 0, 1, white, 1, 1},
        {1, 1, 0, 0, 0, 1, white, 1, 0}, {-1, 1, 0, 0, 0, 1, white, 0, 0}};
    // Two triangles share the diagonal from corner 0 to corner 2.
    const irr::u16 indices[6] = {0, 1, 2, 0, 2, 3};
    driver->drawIndexedTriangleList(corners, 4, indices, 2);
}

// Builds a plain 2D material that carries the owner key. The key is how the shader manager tells
// registrations apart when several owners use one compiled shader.
irr::video::SMaterial ownerMaterial(uint64_t key) {
    irr::video::SMaterial material;
    material.Lighting = false;
    // In Irrlicht this value turns the depth test off, so drawing does not depend on the depth
    // buffer.
    material.ZBuffer = irr::video::ECFN_NEVER;
    material.ZWriteEnable = false;
    // Without culling the winding order of the quad's triangles does not matter.
    material.BackfaceCulling = false;
    // The YUV textures hold packed plane bytes rather than colours. Blending neighbouring texels
    // would mix unrelated samples, so both filters are off.
    material.TextureLayer[0].BilinearFilter = false;
    material.TextureLayer[0].TrilinearFilter = false;
    CPixelShaderManager::setOwnerKey(material, key);
    return material;
}

TEST_F(GpuObjects, ShaderMaterialsCompileOncePerKey) {
    vesk::P<IPixelShaderManager> shaders = context->getPixelShaderManager();
    auto setter = vesk::create<CCountingSetter>();
    auto other = vesk::create<CCountingSetter>();
    irr::video::SMaterial owner = ownerMaterial(11);
    irr::video::SMaterial second = ownerMaterial(12);
    // Owner 11 registers its setter with user value 7. The result is a material number of the
    // driver, where a negative one would mean failure.
    const int32_t material = shaders->getShaderMaterial(owner, shaderFile("yuvrgb.glsl").get(), "vertexMain",
                                                        "yv12rgbMain", irr::video::EMT_SOLID, setter.get(), 7, false);
    ASSERT_GE(material, 0);
    // Another owner asking for the same file, entries and base material gets the same number,
    // although its setter and user value differ.
    EXPECT_EQ(shaders->getShaderMaterial(second, shaderFile("yuvrgb.glsl").get(), "vertexMain", "yv12rgbMain",
                                         irr::video::EMT_SOLID, other.get(), 9, false),
              material);
    // Another pixel entry from the same file is a different shader and needs its own number.
    const int32_t nv12 = shaders->getShaderMaterial(second, shaderFile("yuvrgb.glsl").get(), "vertexMain",
                                                    "nv12rgbMain", irr::video::EMT_SOLID, other.get(), 9, false);
    EXPECT_NE(nv12, material);
    // The owner's second registration replaced its first: back to the yv12 one.
    shaders->getShaderMaterial(second, shaderFile("yuvrgb.glsl").get(), "vertexMain", "yv12rgbMain",
                               irr::video::EMT_SOLID, other.get(), 9, false);

    irr::video::ITexture* target = textures->createRenderTarget(8, 8);
    driver->beginScene(false, false);
    driver->setRenderTarget(target, true, true, irr::video::SColor(0));
    owner.MaterialType = irr::video::E_MATERIAL_TYPE(material);
    drawQuad(driver, owner);
    // One draw makes one call, and it goes to the setter of the owner whose key is in the drawn
    // material. The other setter is registered for the same shader and stays at 0.
    EXPECT_EQ(setter->calls, 1);
    EXPECT_EQ(setter->lastValue, 7);
    EXPECT_EQ(other->calls, 0);
    // Ends only the registration of key 11. The compiled shader stays, since key 12 still draws
    // with it below.
    shaders->releaseOwner(owner);
    drawQuad(driver, ownerMaterial(11));  // the fixed-function material sets nothing
    owner.MaterialTypeParam2 += 0;        // same key, released
    // This draw does use the shader material, but no registration is left for its key, so the
    // count stays at 1.
    drawQuad(driver, owner);
    EXPECT_EQ(setter->calls, 1);
    second.MaterialType = irr::video::E_MATERIAL_TYPE(material);
    drawQuad(driver, second);
    EXPECT_EQ(other->calls, 1);
    // The value 9 belongs to owner 12, which shows that the release of owner 11 did not touch it.
    EXPECT_EQ(other->lastValue, 9);
    driver->setRenderTarget(nullptr, false, false);
    driver->endScene();
    textures->releaseTexture(target);
}

// The driver keeps a material it was given after the manager that compiled it is gone. Drawing
// with the old number must then neither crash nor reach the setter.
TEST_F(GpuObjects, MaterialOutlivesItsManager) {
    auto setter = vesk::create<CCountingSetter>();
    irr::video::SMaterial owner = ownerMaterial(21);
    {
        // This context and its managers live only until the end of the block; the material number
        // outlives them in owner.
        vesk::P<CKMFContextVideo> own = makeContextVideo(driver);
        owner.MaterialType = irr::video::E_MATERIAL_TYPE(own->getPixelShaderManager()->getShaderMaterial(
            owner, shaderFile("yuvrgb.glsl").get(), "vertexMain", "yuy2rgbMain", irr::video::EMT_SOLID, setter.get(),
            1, true));
    }
    irr::video::ITexture* target = textures->createRenderTarget(4, 4);
    driver->beginScene(false, false);
    driver->setRenderTarget(target, true, true, irr::video::SColor(0));
    drawQuad(driver, owner);
    driver->setRenderTarget(nullptr, false, false);
    driver->endScene();
    // The setter itself is still alive here, so a count of 0 shows that the registration ended
    // with its manager.
    EXPECT_EQ(setter->calls, 0);
    textures->releaseTexture(target);
}

TEST_F(GpuObjects, BrokenShaderRaisesAndCachesNothing) {
    std::string folder = (std::filesystem::temp_directory_path() / "kmf2_video_XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = std::string(folder) + "/broken.glsl";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // Only the pixel part is broken, by a name that is not declared. The vertex part is valid, so
    // the error has to come from compiling the pixel entry.
    std::fputs("#ifdef PIXEL\nvoid brokenMain() { gl_FragColor = undefinedThing; }\n#endif\n"
               "#ifdef VERTEX\nvoid vertexMain() { gl_Position = ftransform(); }\n#endif\n",
               file);
    std::fclose(file);
    vesk::P<IPixelShaderManager> shaders = context->getPixelShaderManager();
    auto setter = vesk::create<CCountingSetter>();
    vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String::fromStdString(path));
    // The second round matters: had the first failure left a cached material, the same request
    // would return a number instead of raising.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(shaders->getShaderMaterial(ownerMaterial(3), uri.get(), "vertexMain", "brokenMain",
                                                irr::video::EMT_SOLID, setter.get(), 0, false),
                     kmf2::common::CKMFError);
    // A file that cannot be read is reported with its full URI. The entry name "x" plays no part,
    // as there is no source to look it up in.
    EXPECT_EQ(message([&] {
                  shaders->getShaderMaterial(ownerMaterial(3), shaderFile("missing.glsl").get(), "vertexMain", "x",
                                             irr::video::EMT_SOLID, setter.get(), 0, false);
              }),
              "loadFileIntoStream: could not read " + shaderFile("missing.glsl")->toString().toStdString());
    std::remove(path.c_str());
    rmdir(folder.c_str());
}

// Size and content of one test picture. The sides should be even, because chroma is stored at half
// resolution.
struct SPictureCase {
    int width, height;
    bool random;
};

// Fills the buffer either with noise or with a ramp that restarts after each width bytes. The
// generator has a fixed seed, so a failing case gives the same bytes on the next run.
std::vector<uint8_t> pictureBytes(size_t count, int width, bool random, unsigned seed) {
    std::vector<uint8_t> bytes(count);
    std::mt19937 generator(seed);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = random ? uint8_t(generator()) : uint8_t((i % size_t(width)) * 255 / size_t(std::max(width - 1, 1)));
    return bytes;
}

// Lays the picture into a texture, converts it with the entry and compares with the kernel's RGB.
void checkConversion(irr::video::IVideoDriver* driver, CKMFContextVideo* context, int type,
                     const SPictureCase& c) {
    SCOPED_TRACE(std::to_string(type) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                 (c.random ? " random" : " ramps"));
    const size_t pixels = size_t(c.width) * c.height;
    // YUY2 takes 2 bytes per pixel, the other two 1.5: a 1920x1080 picture is 4,147,200 or
    // 3,110,400 bytes.
    const size_t size = type == kmf2::common::kPictureYUY2 ? pixels * 2 : pixels * 3 / 2;
    std::vector<uint8_t> bytes = pictureBytes(size, c.width, c.random, unsigned(c.width + type));
    vesk::P<vesk::IMemoryManager> memory = context->getMemoryManager();
    vesk::P<vesk::IMemoryBlock> block = memory->getBlock(int32_t(size));
    std::memcpy(block->getData(), bytes.data(), size);
    std::vector<uint8_t> expected(pixels * 4);
    const uint8_t* luma = bytes.data();
    vesk::P<kmf2::common::IKMFPictureInt> picture;
    using namespace kmf2::common;
    if (type == kPictureYV12) {
        picture = vesk::create<CYV12Picture>(memory.get(), 0.0, block.get(), c.width, c.height, false);
        // YV12 stores V before U. For 2x2 pixels the luma is bytes 0 to 3, V is byte 4 and U is
        // byte 5, hence the offsets pixels and pixels * 5 / 4.
        yv12ToRgb(c.width, c.height, luma, luma + pixels * 5 / 4, luma + pixels, expected.data());
    } else if (type == kPictureNV12) {
        picture = vesk::create<CNV12Picture>(memory.get(), 0.0, block.get(), c.width, c.height, false);
        // NV12 has a single chroma plane directly behind the luma, with U and V interleaved.
        nv12ToRgb(c.width, c.height, luma, luma + pixels, expected.data());
    } else {
        picture = vesk::create<CYUY2Picture>(memory.get(), 0.0, block.get(), c.width, c.height, false);
        yuy2ToRgb(c.width, c.height, luma, expected.data());
    }

    vesk::P<ITextureManager> textures = context->getTextureManager();
    const int bytesPerRow = type == kmf2::common::kPictureYUY2 ? c.width * 2 : c.width;
    // A texel holds 4 plane bytes, so a row needs its bytes divided by 4, rounded up. For
    // 1920x1080 YV12 that is max(480, 2160, 4) = 2160, which stays below the texture limit; for
    // 2x2 it is max(1, 4, 4) = 4.
    const int side = std::max({(bytesPerRow + 3) / 4, 2 * c.height, 4});
    irr::video::ITexture* planes = textures->createTexture(side);
    auto* data = static_cast<uint8_t*>(planes->lock());
    ASSERT_NE(data, nullptr);
    // Taken from the locked texture rather than worked out from the side, because the driver
    // decides the length of a row.
    const int pitch = int(planes->getPitch());
    picture->copyPlanes(data, pitch, pitch * c.height / 2, c.height, 0, 0, 0, 0, c.width, c.height);
    // Must come before the draw, since unlocking is what hands the written bytes to the GPU.
    planes->unlock();

    auto setter = vesk::create<CCountingSetter>();
    // The setter is asked during the draw, so the sizes only have to be in place by then.
    setter->size[0] = float(c.width);
    setter->size[1] = float(c.height);
    setter->side = float(side);
    // Each picture type gets its own key, clear of the small keys used in the other tests.
    irr::video::SMaterial material = ownerMaterial(100 + uint64_t(type));
    // The picture names its own pixel entry, so this also checks that each class asks for the
    // shader that fits its layout.
    const int32_t shader = context->getPixelShaderManager()->getShaderMaterial(
        material, shaderFile("yuvrgb.glsl").get(), "vertexMain", picture->getShaderName(), irr::video::EMT_SOLID,
        setter.get(), 0, false);
    material.MaterialType = irr::video::E_MATERIAL_TYPE(shader);
    material.TextureLayer[0].Texture = planes;
    // As large as the picture, so one fragment is drawn per pixel and nothing is scaled before the
    // comparison.
    irr::video::ITexture* target = textures->createRenderTarget(c.width, c.height);
    driver->beginScene(false, false);
    context->getRenderTextureStack()->push(target, irr::video::SColor(0));
    drawQuad(driver, material);
    context->getRenderTextureStack()->pop();
    driver->endScene();

    const auto* result = static_cast<const uint8_t*>(target->lock(irr::video::ETLM_READ_ONLY));
    ASSERT_NE(result, nullptr);
    const int resultPitch = int(target->getPitch());
    // Keeps the largest difference and its place, so a failure reports one pixel instead of
    // millions.
    int worst = 0, worstX = 0, worstY = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            for (int k = 0; k < 3; ++k) {
                // Only the first three bytes of a pixel are compared; alpha is left out. The
                // result is indexed by its pitch, while the kernel's output has no gaps between
                // rows.
                const int d = std::abs(int(result[size_t(y) * resultPitch + size_t(x) * 4 + k]) -
                                       int(expected[(size_t(y) * c.width + x) * 4 + k]));
                if (d > worst) worst = d, worstX = x, worstY = y;
            }
    target->unlock();
    // Leaves room for rounding, as the shader works in floating point: each channel may be off by
    // up to 2 of 255.
    EXPECT_LE(worst, 2) << "at " << worstX << "," << worstY;
    // Ends this key's registration, so the next case with the same type starts with its own setter
    // and sizes.
    context->getPixelShaderManager()->releaseOwner(material);
    textures->releaseTexture(target);
    textures->releaseTexture(planes);
}

TEST_F(GpuObjects, YuvShadersMatchTheKernels) {
    // Ramps show errors in scale and range, while noise changes from pixel to pixel and shows a
    // sample taken from the wrong place. At 2x2 a single chroma pair serves all four pixels in
    // YV12 and NV12, the smallest case of that layout.
    const SPictureCase cases[] = {{1920, 1080, false}, {1920, 1080, true}, {640, 360, false},
                                  {640, 360, true},    {2, 2, false},      {2, 2, true}};
    for (int type : {kmf2::common::kPictureYV12, kmf2::common::kPictureNV12, kmf2::common::kPictureYUY2})
        for (const SPictureCase& c : cases) checkConversion(driver, context.get(), type, c);
}

}  // namespace
