// What GTK draws for a window, drawn into an image: other windows on the display cannot cover it.
#pragma once

#include <gtk/gtk.h>
#include <wx/image.h>
#include <wx/window.h>

#include <cstdint>

// Has GTK draw the widget at its allocated size into a cairo image held in memory, then copies
// that pixel by pixel into a wxImage.
inline wxImage gtkSnapshot(wxWindow* window) {
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    const int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
    // A widget that has not been laid out has an allocation of 1 x 1.
    if (w <= 1 || h <= 1) return wxImage(1, 1);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    wxImage image(w, h);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // RGB24 keeps a pixel in one native-endian 32-bit word, red in bits 16 to 23. Rows lie
            // stride bytes apart, which may be more than 4 * w.
            const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
            image.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    cairo_surface_destroy(surface);
    return image;
}
