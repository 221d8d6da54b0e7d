# wxWidgets 3.2 (GTK 3) carries the message loop and the timers of the platform layer.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS base core)
target_link_libraries(vesk PUBLIC ${wxWidgets_LIBRARIES})
target_include_directories(vesk SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(vesk PUBLIC ${wxWidgets_DEFINITIONS})
if(wxWidgets_CXX_FLAGS)
  separate_arguments(vesk_wx_cxx_flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
  target_compile_options(vesk PUBLIC ${vesk_wx_cxx_flags})
endif()
# The freedesktop trash is reached through GIO.
pkg_check_modules(VESK_SYS_GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(vesk PUBLIC PkgConfig::VESK_SYS_GIO)
# libtiff's messages, which wx's TIFF handler would show in boxes, go to the log.
pkg_check_modules(VESK_SYS_TIFF REQUIRED IMPORTED_TARGET libtiff-4)
target_link_libraries(vesk PRIVATE PkgConfig::VESK_SYS_TIFF)
