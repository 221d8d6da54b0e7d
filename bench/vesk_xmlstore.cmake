# Loading and saving a 10,000-value XML value store and a 5 MB XML document through the foundation.
if(TARGET vesk)
  add_executable(bench_vesk_xmlstore ${CMAKE_CURRENT_LIST_DIR}/vesk_xmlstore_bench.cpp)
  target_link_libraries(bench_vesk_xmlstore PRIVATE vesk benchmark::benchmark)
endif()
