# One repaint of the Ken Burns editor's frames through the effect DC beside a plain wxGCDC.
if(TARGET med)
  add_executable(bench_kenburns ${CMAKE_CURRENT_LIST_DIR}/med_kenburns.cpp)
  target_link_libraries(bench_kenburns PRIVATE med benchmark::benchmark)
endif()
