# Loading and saving a project of 1,000 pictures, 999 transitions and 10 music items beside a bare expat
# parse and wxXmlDocument::Load of the same text. Needs a display: xvfb-run -a build/bin/bench_project
if(TARGET med)
  pkg_check_modules(BENCH_EXPAT REQUIRED IMPORTED_TARGET expat)
  pkg_check_modules(BENCH_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
  add_executable(bench_project ${CMAKE_CURRENT_LIST_DIR}/med_project.cpp)
  target_include_directories(bench_project PRIVATE ${CMAKE_SOURCE_DIR}/med/test)
  target_link_libraries(bench_project PRIVATE med benchmark::benchmark PkgConfig::BENCH_EXPAT PkgConfig::BENCH_GTK)
endif()
