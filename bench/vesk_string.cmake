# Text conversion and search of vesk strings, beside glibc's iconv and std::u16string_view.
if(TARGET vesk)
  add_executable(bench_vesk_string ${CMAKE_CURRENT_LIST_DIR}/vesk_string_bench.cpp)
  target_link_libraries(bench_vesk_string PRIVATE vesk benchmark::benchmark)
endif()
