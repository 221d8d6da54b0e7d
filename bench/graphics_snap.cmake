# One snap query of a move step on a crowded page beside the same window search over sorted coordinates.
if(TARGET graphics)
  add_executable(bench_graphics_snap ${CMAKE_CURRENT_LIST_DIR}/graphics_snap.cpp)
  target_link_libraries(bench_graphics_snap PRIVATE graphics benchmark::benchmark)
endif()
