# 1 GiB PUT from memory to a local HTTPS server through the HTTP client, beside curl -T of a file of the
# same size to the same server.
if(TARGET curlpp)
  add_executable(bench_curlpp_put ${CMAKE_CURRENT_LIST_DIR}/curlpp_put.cpp)
  target_include_directories(bench_curlpp_put PRIVATE ${CMAKE_SOURCE_DIR}/curlpp/test)
  target_link_libraries(bench_curlpp_put PRIVATE curlpp benchmark::benchmark)
  target_compile_definitions(bench_curlpp_put PRIVATE CURLPP_PYTHON="${Python3_EXECUTABLE}"
                             CURLPP_TEST_DATA="${CMAKE_SOURCE_DIR}/curlpp/test/data")
endif()
