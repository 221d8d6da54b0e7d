# Row blending of the drawing helpers beside pixman's OVER with a constant mask and beside memcpy.
if(TARGET vesk)
  pkg_check_modules(VESK_BLEND_BENCH_PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
  add_executable(bench_vesk_blend ${CMAKE_CURRENT_LIST_DIR}/vesk_blend_bench.cpp)
  target_link_libraries(bench_vesk_blend PRIVATE vesk benchmark::benchmark PkgConfig::VESK_BLEND_BENCH_PIXMAN)
endif()
