# A dialog of 100 controls built, skinned and painted, beside the same dialog unskinned.
if(TARGET common)
  add_executable(bench_common_skin ${CMAKE_CURRENT_LIST_DIR}/common_skin.cpp)
  target_compile_definitions(bench_common_skin PRIVATE COMMON_SKIN_DIR="${CMAKE_BINARY_DIR}/skins/default")
  target_link_libraries(bench_common_skin PRIVATE common benchmark::benchmark)
  add_dependencies(bench_common_skin common_skin)
endif()
