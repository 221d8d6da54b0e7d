# The file collector's folder search over 50,000 files in 5,000 folders, beside nftw with the same
# extension test on the same tree. Run by hand under xvfb-run: bench_common_collector.
if(TARGET common)
  add_executable(bench_common_collector ${CMAKE_CURRENT_LIST_DIR}/common_collector.cpp)
  target_link_libraries(bench_common_collector PRIVATE common benchmark::benchmark)
endif()
