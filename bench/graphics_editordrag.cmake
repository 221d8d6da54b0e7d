# One drag step of the graphic editor on a full-HD page of 500 elements (cached page, floating
# picture, handles) beside cairo painting the same two surfaces. Needs a display:
# xvfb-run -a -s "-screen 0 1920x1200x24" build/bin/bench_graphics_editordrag
if(TARGET graphics)
  add_executable(bench_graphics_editordrag ${CMAKE_CURRENT_LIST_DIR}/graphics_editordrag.cpp)
  target_link_libraries(bench_graphics_editordrag PRIVATE graphics benchmark::benchmark)
endif()
