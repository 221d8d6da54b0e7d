# The new-project wizard's thumbnails: twenty 24-megapixel JPEGs to 256 pixels through the thumbnail
# worker's decode, beside ImageMagick's convert -thumbnail and vipsthumbnail on the same files.
# Needs a display, ffmpeg, convert and vipsthumbnail: xvfb-run -a build/bin/bench_wizard_thumbs
if(TARGET med)
  pkg_check_modules(BENCH_WIZARD_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
  add_executable(bench_wizard_thumbs ${CMAKE_CURRENT_LIST_DIR}/med_wizardthumbs.cpp)
  target_include_directories(bench_wizard_thumbs PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_wizard_thumbs PRIVATE med benchmark::benchmark PkgConfig::BENCH_WIZARD_GTK)
endif()
