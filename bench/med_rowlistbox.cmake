# One paint of the timeline's row list box (1920 x 400, 5 rows of 1,000 items), unwrapped and wrapped,
# beside the same rectangles and frames drawn straight with Cairo. Needs a display:
# xvfb-run -a build/bin/bench_rowlistbox
if(TARGET med)
  pkg_check_modules(BENCH_ROWLISTBOX_CAIRO REQUIRED IMPORTED_TARGET cairo gtk+-3.0)
  add_executable(bench_rowlistbox ${CMAKE_CURRENT_LIST_DIR}/med_rowlistbox.cpp)
  target_include_directories(bench_rowlistbox PRIVATE ${CMAKE_SOURCE_DIR}/med/test)
  target_link_libraries(bench_rowlistbox PRIVATE med benchmark::benchmark PkgConfig::BENCH_ROWLISTBOX_CAIRO)
endif()
