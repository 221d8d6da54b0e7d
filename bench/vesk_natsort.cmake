# Natural sort of file names with the foundation's comparer, beside glibc's strverscmp.
if(TARGET vesk)
  add_executable(bench_vesk_natsort ${CMAKE_CURRENT_LIST_DIR}/vesk_natsort_bench.cpp)
  target_include_directories(bench_vesk_natsort PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_vesk_natsort PRIVATE vesk benchmark::benchmark)
endif()
