#include "kmf2/video/DeviceInfo.h"

// Irrlicht before Xlib: the macros of Xlib (None, Bool) break the headers of Irrlicht.
#include "kmf2/video/Irrlicht.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <tinyxml.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

namespace kmf2::video {

namespace {

// Xlib's default error handler ends the process; during the probe errors are only counted.
bool g_xErrorSeen = false;

int countXError(Display*, XErrorEvent*) {
    g_xErrorSeen = true;
    return 0;
}

class CXErrorTrap {
public:
    CXErrorTrap() : m_previous(XSetErrorHandler(countXError)) { g_xErrorSeen = false; }
    ~CXErrorTrap() { XSetErrorHandler(m_previous); }
    CXErrorTrap(const CXErrorTrap&) = delete;
    CXErrorTrap& operator=(const CXErrorTrap&) = delete;

private:
    int (*m_previous)(Display*, XErrorEvent*);
};

// The display of the survey, when it has GLX; the stand-in for the Direct3D object.
class CDisplay {
public:
    CDisplay() : m_display(XOpenDisplay(nullptr)) {
        int errorBase = 0, eventBase = 0;
        if (m_display && !glXQueryExtension(m_display, &errorBase, &eventBase)) {
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
    }
    ~CDisplay() {
        if (m_display) XCloseDisplay(m_display);
    }
    CDisplay(const CDisplay&) = delete;
    CDisplay& operator=(const CDisplay&) = delete;

    Display* get() const { return m_display; }

private:
    Display* m_display;
};

// A small unmapped window whose visual suits the device's frame-buffer configuration.
class CProbeWindow {
public:
    explicit CProbeWindow(Display* display) : m_display(display) {
        const int attributes[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                                  GLX_RED_SIZE, 4, GLX_GREEN_SIZE, 4, GLX_BLUE_SIZE, 4, GLX_ALPHA_SIZE, 4,
                                  GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER, True, None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
        if (!configs) return;
        XVisualInfo* visual = count > 0 ? glXGetVisualFromFBConfig(display, configs[0]) : nullptr;
        XFree(configs);
        if (!visual) return;
        const Window root = RootWindow(display, visual->screen);
        m_colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        XSetWindowAttributes set{};
        set.colormap = m_colormap;
        set.border_pixel = 0;
        m_window = XCreateWindow(display, root, 0, 0, 64, 64, 0, visual->depth, InputOutput, visual->visual,
                                 CWColormap | CWBorderPixel, &set);
        XFree(visual);
        XSync(display, False);
    }
    ~CProbeWindow() {
        if (m_window) XDestroyWindow(m_display, m_window);
        if (m_colormap) XFreeColormap(m_display, m_colormap);
        XSync(m_display, False);
    }
    CProbeWindow(const CProbeWindow&) = delete;
    CProbeWindow& operator=(const CProbeWindow&) = delete;

    Window get() const { return m_window; }

private:
    Display* m_display;
    Colormap m_colormap = 0;
    Window m_window = 0;
};

double highestVersion(irr::video::IVideoDriver* driver,
                      std::initializer_list<std::pair<irr::video::E_VIDEO_DRIVER_FEATURE, double>> features) {
    for (const auto& [feature, version] : features)
        if (driver->queryFeature(feature)) return version;
    return 0.0;
}

std::string glString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

void probeDevice(Display* display, CDeviceInfo::SAdapter& record, std::string& renderer, std::string& glVersion) {
    CXErrorTrap trap;
    CProbeWindow window(display);
    if (!window.get() || g_xErrorSeen) return;
    irr::SIrrlichtCreationParameters params;
    params.DeviceType = irr::EIDT_BEST;
    params.DriverType = irr::video::EDT_OPENGL;
    params.WindowSize = irr::core::dimension2du(1920, 1080);
    params.Bits = 32;
    params.ZBufferBits = 16;
    params.Fullscreen = false;
    params.Stencilbuffer = false;
    params.Vsync = false;
    params.AntiAlias = 0;
    params.Doublebuffer = true;
    params.IgnoreInput = false;
    params.Stereobuffer = false;
    params.HighPrecisionFPU = true;
    params.WindowId = reinterpret_cast<void*>(window.get());
    params.LoggingLevel = irr::ELL_NONE;
    params.DisplayAdapter = 0;
    params.DriverMultithreaded = true;
    params.UsePerformanceTimer = true;
    irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    if (!device) return;
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    if (driver && !g_xErrorSeen) {
        using namespace irr::video;
        const irr::core::dimension2du size = driver->getMaxTextureSize();
        record.maxTextureWidth = size.Width;
        record.maxTextureHeight = size.Height;
        record.nonSquareTextures = driver->queryFeature(EVDF_TEXTURE_NSQUARE);
        record.nonPowerOfTwoTextures = driver->queryFeature(EVDF_TEXTURE_NPOT);
        record.vertexShaderVersion = highestVersion(
            driver, {{EVDF_VERTEX_SHADER_3_0, 3.0}, {EVDF_VERTEX_SHADER_2_0, 2.0}, {EVDF_VERTEX_SHADER_1_1, 1.1}});
        record.pixelShaderVersion = highestVersion(driver, {{EVDF_PIXEL_SHADER_3_0, 3.0},
                                                            {EVDF_PIXEL_SHADER_2_0, 2.0},
                                                            {EVDF_PIXEL_SHADER_1_4, 1.4},
                                                            {EVDF_PIXEL_SHADER_1_3, 1.3},
                                                            {EVDF_PIXEL_SHADER_1_2, 1.2},
                                                            {EVDF_PIXEL_SHADER_1_1, 1.1}});
        record.vendor = vesk::String::fromStdString(driver->getVendorInfo().c_str());
        renderer = glString(GL_RENDERER);
        glVersion = glString(GL_VERSION);
        // GLSL stands where the design asks for HLSL.
        record.deviceFound = driver->queryFeature(EVDF_RENDER_TO_TARGET) && driver->queryFeature(EVDF_MULTITEXTURE) &&
                             driver->queryFeature(EVDF_BILINEAR_FILTER) && driver->queryFeature(EVDF_ARB_GLSL) &&
                             size.Width >= 4096 && size.Height >= 4096 && record.vertexShaderVersion >= 1.9 &&
                             record.pixelShaderVersion >= 1.9;
    }
    device->closeDevice();
    device->drop();
    if (g_xErrorSeen) record.deviceFound = false;
}

// The DRM card of the machine, read from sysfs; empty texts where Linux has no value.
struct SCard {
    std::string driver, node;
    std::string vendor, device, subsystem, revision;
};

std::string readNumber(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text;
    if (!(in >> text)) return {};
    try {
        return std::to_string(std::stoul(text, nullptr, 0));
    } catch (const std::exception&) {
        return {};
    }
}

SCard findCard() {
    namespace fs = std::filesystem;
    SCard card;
    std::error_code error;
    std::vector<fs::path> cards;
    for (const auto& entry : fs::directory_iterator("/sys/class/drm", error))
        if (std::regex_match(entry.path().filename().string(), std::regex("card[0-9]+"))) cards.push_back(entry.path());
    if (cards.empty()) return card;
    std::sort(cards.begin(), cards.end());
    const fs::path device = cards.front() / "device";
    card.node = "/dev/dri/" + cards.front().filename().string();
    const fs::path driver = fs::read_symlink(device / "driver", error);
    if (!error) card.driver = driver.filename().string();
    card.vendor = readNumber(device / "vendor");
    card.device = readNumber(device / "device");
    const std::string subVendor = readNumber(device / "subsystem_vendor");
    const std::string subDevice = readNumber(device / "subsystem_device");
    if (!subVendor.empty() && !subDevice.empty())
        card.subsystem = std::to_string((std::stoul(subDevice) << 16) | std::stoul(subVendor));
    card.revision = readNumber(device / "revision");
    return card;
}

std::string orUnknown(const std::string& text) { return text.empty() ? "unknown" : text; }

std::string versionDigits(const std::string& glVersion) {
    static const std::regex number("[0-9]+(\\.[0-9]+)+");
    std::string last;
    for (auto it = std::sregex_iterator(glVersion.begin(), glVersion.end(), number); it != std::sregex_iterator(); ++it)
        last = it->str();
    return last;
}

void addParam(TiXmlElement& parent, const char* name, const std::string& value) {
    TiXmlElement param("param");
    param.SetAttribute("name", name);
    param.SetAttribute("value", value);
    parent.InsertEndChild(param);
}

const char* yesNo(bool value) { return value ? "true" : "false"; }

std::string formatted(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

uint64_t packDriverVersion(const std::string& glVersion) {
    const std::string digits = versionDigits(glVersion);
    uint64_t packed = 0;
    int parts = 0;
    size_t start = 0;
    while (parts < 4 && start <= digits.size() && !digits.empty()) {
        const size_t dot = digits.find('.', start);
        const std::string part = digits.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        packed |= uint64_t(std::min<unsigned long>(std::stoul(part), 0xFFFF)) << (48 - 16 * parts);
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return packed;
}

CDeviceInfo::~CDeviceInfo() { delete m_identification; }

void CDeviceInfo::survey() {
    m_adapters.clear();
    m_renderer.clear();
    m_glVersion.clear();
    {
        CDisplay display;
        // The OpenGL renderer of the X display is the one adapter.
        if (display.get()) {
            m_adapters.resize(1);
            probeDevice(display.get(), m_adapters[0], m_renderer, m_glVersion);
        }
    }
    buildIdentification();
    m_surveyed = true;
}

void CDeviceInfo::buildIdentification() {
    delete m_identification;
    m_identification = new TiXmlElement("dx9info");
    CDisplay display;
    if (!display.get()) {
        m_identification->SetAttribute("error", "can't create IDirect3D9Ex device");
        return;
    }
    const SCard card = findCard();
    const std::string digits = versionDigits(m_glVersion);
    const uint64_t version = packDriverVersion(m_glVersion);
    char packedDots[64] = "unknown";
    if (!digits.empty())
        std::snprintf(packedDots, sizeof packedDots, "%u.%u.%u.%u", unsigned(version >> 48), unsigned(version >> 32 & 0xFFFF),
                      unsigned(version >> 16 & 0xFFFF), unsigned(version & 0xFFFF));
    const std::string identity = card.vendor + ":" + card.device + ":" + card.subsystem + ":" + card.revision + ":" +
                                 m_renderer + ":" + std::to_string(version);
    // A fixed namespace of our own, so that one card and driver always give one identifier.
    uuid_t space, id;
    uuid_parse("6f1c2a0e-4d3b-5e8a-9c71-2b0d4e6f8a13", space);
    uuid_generate_sha1(id, space, identity.data(), identity.size());
    char idText[40];
    uuid_unparse_lower(id, idText);
    for (size_t i = 0; i < 1; ++i) {
        TiXmlElement adapter("adapter");
        adapter.SetAttribute("index", int(i));
        addParam(adapter, "dllproductversion", orUnknown(digits));
        addParam(adapter, "dllversion", digits.empty() ? "unknown" : packedDots);
        addParam(adapter, "driver", orUnknown(card.driver));
        addParam(adapter, "description", orUnknown(m_renderer));
        addParam(adapter, "devicename", orUnknown(card.node));
        addParam(adapter, "driverversion", std::to_string(version));
        addParam(adapter, "vendorid", orUnknown(card.vendor));
        addParam(adapter, "deviceid", orUnknown(card.device));
        addParam(adapter, "subsysid", orUnknown(card.subsystem));
        addParam(adapter, "revision", orUnknown(card.revision));
        addParam(adapter, "deviceidentifier", std::string("{") + idText + "}");
        addParam(adapter, "whqllevel", "0");
        m_identification->InsertEndChild(adapter);
    }
}

const CDeviceInfo::SAdapter* CDeviceInfo::record(int adapter) const {
    if (adapter < 0 || size_t(adapter) >= m_adapters.size()) return nullptr;
    return &m_adapters[size_t(adapter)];
}

bool CDeviceInfo::isDeviceFound(int adapter) {
    const SAdapter* found = record(adapter);
    return found && found->deviceFound;
}

double CDeviceInfo::getPixelShaderVersion(int adapter) {
    const SAdapter* found = record(adapter);
    return found ? found->pixelShaderVersion : 0.0;
}

double CDeviceInfo::getVertexShaderVersion(int adapter) {
    const SAdapter* found = record(adapter);
    return found ? found->vertexShaderVersion : 0.0;
}

int CDeviceInfo::getMaxTextureWidth(int adapter) {
    const SAdapter* found = record(adapter);
    return found ? int(found->maxTextureWidth) : 0;
}

int CDeviceInfo::getMaxTextureHeight(int adapter) {
    const SAdapter* found = record(adapter);
    return found ? int(found->maxTextureHeight) : 0;
}

int CDeviceInfo::getPreferredAdapter() {
    for (size_t i = 0; i < m_adapters.size(); ++i) {
        const vesk::String& vendor = m_adapters[i].vendor;
        if (vendor.isNull()) continue;
        if (!vendor->indexOf("nvidia", 0).isEnd() || !vendor->indexOf("amd", 0).isEnd()) return int(i);
    }
    return 0;
}

vesk::String CDeviceInfo::getGraphicInfo() {
    TiXmlElement info("graphicinfo");
    for (size_t i = 0; i < m_adapters.size(); ++i) {
        const SAdapter& record = m_adapters[i];
        TiXmlElement adapter("adapter");
        adapter.SetAttribute("index", int(i));
        TiXmlElement vendor("vendor");
        vendor.SetAttribute("info", record.vendor.isNull() ? std::string() : record.vendor.toStdString());
        adapter.InsertEndChild(vendor);
        addParam(adapter, "d3ddevicefound", yesNo(record.deviceFound));
        addParam(adapter, "pixelshaderversion", formatted("%2.2f", record.pixelShaderVersion));
        addParam(adapter, "vertexshaderversion", formatted("%2.2f", record.vertexShaderVersion));
        addParam(adapter, "maxtexturewidth", std::to_string(record.maxTextureWidth));
        addParam(adapter, "maxtextureheight", std::to_string(record.maxTextureHeight));
        addParam(adapter, "nonsquaretexturesallowed", yesNo(record.nonSquareTextures));
        addParam(adapter, "nonpoweroftwotextures", yesNo(record.nonPowerOfTwoTextures));
        info.InsertEndChild(adapter);
    }
    if (m_identification) info.InsertEndChild(*m_identification);
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    info.Accept(&printer);
    return vesk::String::fromStdString(printer.Str());
}

void createDeviceInfo(vesk::P<IDeviceInfo>& out) { out = vesk::create<CDeviceInfo>(); }

}  // namespace kmf2::video

VESK_DEFINE_GLOBAL(kmf2::video::IDeviceInfo, kmf2::video::createDeviceInfo)
