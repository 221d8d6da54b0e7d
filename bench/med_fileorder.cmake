# Sorting 1,000 JPEGs by the date they were taken, beside exiv2 printing the same files' dates.
if(TARGET med)
  add_executable(bench_file_order ${CMAKE_CURRENT_LIST_DIR}/med_fileorder.cpp)
  target_link_libraries(bench_file_order PRIVATE med benchmark::benchmark)
  target_include_directories(bench_file_order PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endif()
