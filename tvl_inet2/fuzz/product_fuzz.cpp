// Fuzz target of the product file and the messages file beside it (menus, links, news channels and
// in-app messages): the input up to its first NUL byte is "product.xml", the rest "messages.xml". Both
// are read through the library's own calls, and everything they offer is asked for as the program
// asks; no entry is acted on, since acting opens the desktop's browser.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "tvl_inet2/tvnet.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() { return vesk::fuzz::scratchFolder("tvl_inet2_product_fuzz"); }

void write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::u16string wideOf(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Every text the library returns is freed as the program frees it.
void take(char16_t* text) {
    if (!text) return;
    volatile size_t length = 0;
    while (text[length]) length = length + 1;
    tvnet_FreeWideString(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const fs::path product = folder() / "product.xml";
    write(product, input.substr(0, split));
    const fs::path messages = folder() / "messages.xml";
    if (split == std::string::npos)
        fs::remove(messages);
    else
        write(messages, input.substr(split + 1));

    tvnet_SetBaseFolder(wideOf(folder().string()).c_str());
    tvnet_SetProductID(u"frameloom");
    tvnet_SetProductVersion(u"0.1");
    tvnet_SetProductLang(size % 2 ? u"de-DE" : u"en-US");
    tvnet_SetProductFile(wideOf(product.string()).c_str());
    for (int32_t menu = -1; menu < 16; ++menu) {
        const int32_t count = tvnet_GetMenuItemsCount(menu);
        for (int32_t index = -1; index <= count; ++index) {
            take(tvnet_GetMenuItemsText(menu, index));
            take(tvnet_GetMenuItemsImagePNG(menu, index));
            take(tvnet_GetMenuItemsTextByMenuID(tvnet_GetMenuItemsID(menu, index)));
        }
    }
    const int32_t channels = tvnet_ChannelsGetCount();
    for (int32_t index = -1; index <= channels; ++index) {
        char16_t* id = tvnet_ChannelsGetID(index);
        take(tvnet_ChannelsGetName(id));
        take(tvnet_ChannelsGetDescription(id));
        take(tvnet_ChannelsGetHint(id));
        tvnet_ChannelsEnable(id, !tvnet_ChannelsGetEnabled(id) && tvnet_ChannelsSettingsAllowed(id));
        take(id);
    }
    const int32_t count = tvnet_GetInAppMessageCount();
    for (int32_t index = -1; index <= count; ++index) {
        (void)tvnet_GetInAppMessageType(index);
        take(tvnet_GetInAppMessageText(index));
        (void)tvnet_ProcessInAppMessage(0, index);
    }
    if (char* address = tvnet_MakeLinkTargetURL(u"news", u"frameloom", u"0.1", u"a b", u"de-DE", u"%EXTRA%"))
        tvnet_FreeString(address);
    return 0;
}
