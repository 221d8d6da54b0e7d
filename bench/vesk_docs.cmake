# JSON and XML documents: the foundation's parsers and printers beside nlohmann-json and TinyXML.
if(TARGET vesk)
  find_package(nlohmann_json 3 REQUIRED)
  add_executable(bench_vesk_docs ${CMAKE_CURRENT_LIST_DIR}/vesk_docs_bench.cpp)
  target_link_libraries(bench_vesk_docs PRIVATE vesk benchmark::benchmark nlohmann_json::nlohmann_json)
endif()
