// Icons from icon URIs: theme icons, image files, embedded pixels and icon handles.
#pragma once

#include <cstdint>
#include <vector>

#include "vesk/Icon.h"
#include "vesk/URI.h"

class wxIcon;

namespace vesk::win32 {

// An icon handle: a number that names pixels held by the process (0 is none). Handles are looked up,
// never dereferenced, so a handle read from a URI cannot reach foreign memory.
using IconHandle = uint64_t;

// Pixels of an icon handle: rows top first, 4 bytes a pixel in the order blue, green, red, alpha.
struct IconPixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bgra;
};

IconHandle createIconHandle(IconPixels pixels);
// False when the handle names nothing (already destroyed, or never made).
bool destroyIcon(IconHandle handle);
bool getIconPixels(IconHandle handle, IconPixels& out);
// GUI thread only; an invalid icon for an unknown handle.
wxIcon toWxIcon(IconHandle handle);

class IWin32Icon : public virtual IIcon {
public:
    virtual void setOwnsHandle(bool owns) = 0;
    virtual bool ownsHandle() = 0;
    virtual IconHandle getHandle() = 0;
};

class CIcon : public CObject, public virtual IWin32Icon {
public:
    CIcon(IconHandle handle, bool owns) : m_handle(handle), m_owns(owns) {}
    ~CIcon() override;

    void getSize(int32_t& width, int32_t& height) override;
    void setOwnsHandle(bool owns) override { m_owns = owns; }
    bool ownsHandle() override { return m_owns; }
    IconHandle getHandle() override { return m_handle; }

private:
    IconHandle m_handle;
    bool m_owns;
};

// A "winHandle" URI that owns its icon handle until a loader takes it over.
class CWin32IconHandleURI : public CURI {
public:
    explicit CWin32IconHandleURI(IconHandle handle);
    ~CWin32IconHandleURI() override;

    // Hands the handle to the caller; the URI no longer destroys it.
    IconHandle takeHandle();
    IconHandle getHandle() const { return m_handle; }

private:
    IconHandle m_handle;
};

// Theme icon names stand for the system image list: an index names a theme icon for this session.
int32_t systemImageIndexFor(const String& iconName);
// Null for an index that names nothing.
String systemImageName(int32_t index);
// True when an icon theme in the data folders holds an icon of that name.
bool themeHasIcon(const String& iconName);

class CIconFactory : public CObject, public virtual IIconFactory {
public:
    CIconFactory();

    // Theme icons are looked up through wx: call on the GUI thread.
    P<IIcon> loadIcon(const IURI& uri, int32_t width, int32_t height) override;
    P<IURI> getStockIconURI(int32_t index) override;
    P<IURI> makeEmbeddedIconURI(const void* pixels, int32_t stride, int32_t rows) override;

private:
    bool m_vista;
};

void createIconFactory(P<IIconFactory>& out);

// Sizes of the system's large and small icons.
constexpr int32_t kLargeIconSize = 32;
constexpr int32_t kSmallIconSize = 16;
constexpr uint32_t kLoadShared = 0x8000;

IconHandle loadLargeIcon(const IURI& uri, uint32_t flags);
IconHandle loadSmallIcon(const IURI& uri, uint32_t flags);
// "winModRes" and "winHandle" URIs, else an image file; 0 when nothing loads.
IconHandle loadImageFromURI(const IURI& uri, int32_t width, int32_t height, uint32_t flags);
// Menus are not kept as resources here: only a "winHandle" number comes back; otherwise 0.
uint64_t loadMenuFromURI(const IURI& uri);

P<IURI> makeSystemIconURI(int32_t index);
P<IURI> makeIconFileURI(const IURI& file, int32_t index);
P<IURI> makeHandleIconURI(IconHandle handle);

}  // namespace vesk::win32
