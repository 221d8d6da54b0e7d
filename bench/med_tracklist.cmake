# One full paint of the editor's timeline holding a wrapped three-hour show (1,000 pictures with their
# transitions, subtitles and music) beside Cairo and Pango drawing the same rectangles and labels.
# Needs a display: xvfb-run -a build/bin/bench_tracklist
if(TARGET med)
  pkg_check_modules(BENCH_TRACKLIST_PANGO REQUIRED IMPORTED_TARGET cairo pangocairo gtk+-3.0)
  add_executable(bench_tracklist ${CMAKE_CURRENT_LIST_DIR}/med_tracklist.cpp)
  target_include_directories(bench_tracklist PRIVATE ${CMAKE_SOURCE_DIR}/med/test)
  target_link_libraries(bench_tracklist PRIVATE med benchmark::benchmark PkgConfig::BENCH_TRACKLIST_PANGO)
  add_dependencies(bench_tracklist med_skin_images)
endif()
