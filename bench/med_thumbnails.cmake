# The timeline's thumbnail worker: 200 generated 12-megapixel JPEGs made into picture thumbnails with the
# preview cache cold, beside vipsthumbnail --size 256 on the same files.
# Needs a display, ffmpeg and vipsthumbnail: xvfb-run -a build/bin/bench_thumbnails
if(TARGET med)
  add_executable(bench_thumbnails ${CMAKE_CURRENT_LIST_DIR}/med_thumbnails.cpp)
  target_include_directories(bench_thumbnails PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_thumbnails PRIVATE med benchmark::benchmark)
endif()
