# The file list's fetcher listing a folder of 10,000 files, beside GIO's enumeration of the same fields.
if(TARGET common)
  pkg_check_modules(BENCH_LIST_GIO REQUIRED IMPORTED_TARGET gio-2.0)
  add_executable(bench_common_list ${CMAKE_CURRENT_LIST_DIR}/common_list.cpp)
  target_link_libraries(bench_common_list PRIVATE common benchmark::benchmark PkgConfig::BENCH_LIST_GIO)
endif()
