# A full-HD title through the document renderer beside the same drawing in plain Cairo and Pango.
if(TARGET graphics)
  add_executable(bench_graphics_render ${CMAKE_CURRENT_LIST_DIR}/graphics_render.cpp)
  target_include_directories(bench_graphics_render PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_graphics_render PRIVATE graphics benchmark::benchmark)
endif()
