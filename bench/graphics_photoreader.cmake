# The photo reader fitting a 24-megapixel JPEG to 1920 x 1080 and 256 x 256, beside TurboJPEG's scaled
# decode with libswscale's bilinear scaler; GIF composition beside gdk-pixbuf's GIF loader.
if(TARGET graphics)
  find_library(BENCH_TURBOJPEG_LIBRARY turbojpeg)
  pkg_check_modules(BENCH_PHOTOREADER IMPORTED_TARGET libswscale libavutil gdk-pixbuf-2.0)
  if(BENCH_TURBOJPEG_LIBRARY AND BENCH_PHOTOREADER_FOUND)
    add_executable(bench_graphics_photoreader ${CMAKE_CURRENT_LIST_DIR}/graphics_photoreader.cpp)
    target_link_libraries(bench_graphics_photoreader PRIVATE graphics ${BENCH_TURBOJPEG_LIBRARY}
                          PkgConfig::BENCH_PHOTOREADER benchmark::benchmark)
    target_include_directories(bench_graphics_photoreader PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  endif()
endif()
