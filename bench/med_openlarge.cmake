# Opening a project of many photos in the editor: the time from the start of the program to the window's
# title naming the project, and the peak memory then, for 3 photos and for 2,000 (made by
# make_large_project.py; FRAMELOOM_BENCH_PHOTOS sets the larger count). FRAMELOOM_BENCH_BASELINE names a
# second frameloom (an older build beside this one) run in the same rounds. Needs a display and xdotool:
# xvfb-run -a build/bin/bench_open_large
if(TARGET frameloom)
  add_executable(bench_open_large ${CMAKE_CURRENT_LIST_DIR}/med_openlarge.cpp)
  target_include_directories(bench_open_large PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_open_large PRIVATE benchmark::benchmark)
  target_compile_definitions(bench_open_large PRIVATE
    FRAMELOOM_BIN="$<TARGET_FILE:frameloom>"
    BENCH_PROJECT_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/make_large_project.py"
    BENCH_FOLDER="${CMAKE_BINARY_DIR}/openlarge-bench")
  add_dependencies(bench_open_large frameloom)
endif()
