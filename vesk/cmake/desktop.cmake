# Desktop services of the platform layer: help files (chmlib, wx's HTML help), clipboard and drag-and-drop
# data over GTK selections, the device walk over libudev, and system services over systemd's D-Bus (GIO).
find_package(wxWidgets 3.2 REQUIRED COMPONENTS html core base)
target_link_libraries(vesk PUBLIC ${wxWidgets_LIBRARIES})
pkg_check_modules(VESK_DESKTOP REQUIRED IMPORTED_TARGET gtk+-3.0 gio-2.0 libudev)
target_link_libraries(vesk PUBLIC PkgConfig::VESK_DESKTOP)
find_library(VESK_CHM_LIBRARY chm REQUIRED)
find_path(VESK_CHM_INCLUDE chm_lib.h REQUIRED)
target_include_directories(vesk SYSTEM PRIVATE ${VESK_CHM_INCLUDE})
target_link_libraries(vesk PUBLIC ${VESK_CHM_LIBRARY})
# The window manager's hold on a window's keyboard (a move or size with the keys) shows in its X focus
# events.
pkg_check_modules(VESK_X11 REQUIRED IMPORTED_TARGET x11 xi)
target_link_libraries(vesk PRIVATE PkgConfig::VESK_X11)
