# An 8 MB memory block through the foundation's data stream over a socket pair, beside raw send/recv.
if(TARGET vesk)
  add_executable(bench_vesk_datastream ${CMAKE_CURRENT_LIST_DIR}/vesk_datastream_socket.cpp)
  target_link_libraries(bench_vesk_datastream PRIVATE vesk benchmark::benchmark)
endif()
