# One fade step at full HD beside pixman's OVER of the same two frames through a constant mask.
if(TARGET graphics)
  pkg_check_modules(BENCH_PIXMAN IMPORTED_TARGET pixman-1)
  if(BENCH_PIXMAN_FOUND)
    add_executable(bench_graphics_fade ${CMAKE_CURRENT_LIST_DIR}/graphics_fade.cpp)
    target_link_libraries(bench_graphics_fade PRIVATE graphics benchmark::benchmark PkgConfig::BENCH_PIXMAN)
  endif()
endif()
