# The drawing layer of the window system: Cairo surfaces over our own pixel buffers, Pango text, pixman
# (also the benchmark's peer) and GDK for the screen's font resolution and caption drags.
pkg_check_modules(VESK_DRAW REQUIRED IMPORTED_TARGET cairo pangocairo pango pixman-1 gtk+-3.0 gdk-3.0)
target_link_libraries(vesk PUBLIC PkgConfig::VESK_DRAW)
