# A table view filled with 10,000 rows and one fit-the-contents column, beside a virtual wxListCtrl sized
# once with wxLIST_AUTOSIZE. Run under xvfb-run.
if(TARGET vesk)
  add_executable(bench_vesk_table ${CMAKE_CURRENT_LIST_DIR}/vesk_table_bench.cpp)
  target_link_libraries(bench_vesk_table PRIVATE vesk benchmark::benchmark)
endif()
