# A 10,000-file folder listed through the shell folder cursor, beside GIO's g_file_enumerate_children.
if(TARGET vesk)
  add_executable(bench_vesk_shell ${CMAKE_CURRENT_LIST_DIR}/vesk_shell_bench.cpp)
  target_link_libraries(bench_vesk_shell PRIVATE vesk benchmark::benchmark)
endif()
