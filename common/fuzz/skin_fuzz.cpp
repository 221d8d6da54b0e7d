// Fuzz target of a skin folder's "skin.xml" (skins also come downloaded): the folder is read, every
// colour, image, size and font is asked for, and GTK's style sheet is made of it. A damaged skin may
// raise the foundation's errors and lack names; the sheet made of any skin must parse in GTK, so that
// nothing of a skin's texts leaks out of the values it was written into.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "ScratchFolder.h"
#include "common/skin/SkinCss.h"
#include "common/skin/SkinProvider.h"
#include "vesk/Exception.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() { return vesk::fuzz::scratchFolder("common_skin_fuzz"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    {
        std::ofstream out(folder() / "skin.xml", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    vesk::P<common::skin::CBaseSkinProvider> provider;
    try {
        provider = vesk::create<common::skin::CBaseSkinProvider>(
            *vesk::uriFromPath(vesk::String::fromStdString(folder().string() + "/")));
    } catch (const vesk::CException&) {
        return 0;
    }
    for (int id = -1; id <= 256; ++id) {
        try {
            (void)provider->getColour(id);
        } catch (const std::out_of_range&) {
        }
        try {
            (void)provider->getImage(id);
        } catch (const std::out_of_range&) {
        }
        try {
            (void)provider->getSize(id);
        } catch (const std::out_of_range&) {
        }
        try {
            (void)provider->getFont(id);
        } catch (const std::out_of_range&) {
        }
    }
    const std::string sheet = common::skin::makeSkinCss(*provider, "frameloom-skin-fuzz");
    // Without a display GTK does not start; the sheet is then made but not parsed.
    static const bool gtk = gtk_init_check(nullptr, nullptr);
    if (gtk) {
        GtkCssProvider* css = gtk_css_provider_new();
        GError* error = nullptr;
        const bool parsed = gtk_css_provider_load_from_data(css, sheet.c_str(), -1, &error);
        if (!parsed) std::fprintf(stderr, "GTK refused the sheet: %s\n%s\n", error ? error->message : "", sheet.c_str());
        if (error) g_error_free(error);
        g_object_unref(css);
        if (!parsed) std::abort();
    }
    return 0;
}
