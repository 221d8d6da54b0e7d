# Wipe filter on 1920x1080 BGRA frames against memcpy of the same bytes.
if(TARGET vandrel)
  add_executable(bench_vandrel ${CMAKE_CURRENT_LIST_DIR}/vandrel_wipe.cpp)
  target_link_libraries(bench_vandrel PRIVATE vandrel benchmark::benchmark)
endif()
