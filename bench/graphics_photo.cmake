# A 6000 x 4000 JPEG cropped and scaled to 1920 x 1080 by the photo helpers, beside FreeImage alone.
if(TARGET graphics)
  find_library(BENCH_FREEIMAGE_LIBRARY freeimage)
  add_executable(bench_graphics_photo ${CMAKE_CURRENT_LIST_DIR}/graphics_photo.cpp)
  target_link_libraries(bench_graphics_photo PRIVATE graphics ${BENCH_FREEIMAGE_LIBRARY} benchmark::benchmark)
endif()
