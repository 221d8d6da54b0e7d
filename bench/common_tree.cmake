# The folder tree expanding a folder of 5,000 sub-folders, beside GIO's enumeration with icons and types.
if(TARGET common)
  pkg_check_modules(BENCH_TREE_GIO REQUIRED IMPORTED_TARGET gio-2.0)
  add_executable(bench_common_tree ${CMAKE_CURRENT_LIST_DIR}/common_tree.cpp)
  target_link_libraries(bench_common_tree PRIVATE common benchmark::benchmark PkgConfig::BENCH_TREE_GIO)
endif()
