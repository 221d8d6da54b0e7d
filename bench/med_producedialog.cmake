# The renderer's 1080p25 show produced under the status dialog beside the same encoding run bare in
# process, and beside ffmpeg's x264 floor. Needs a display: xvfb-run -a build/bin/bench_produce_dialog
if(TARGET med)
  add_executable(bench_produce_dialog ${CMAKE_CURRENT_LIST_DIR}/med_producedialog.cpp)
  target_include_directories(bench_produce_dialog PRIVATE ${CMAKE_SOURCE_DIR}/med/test)
  target_link_libraries(bench_produce_dialog PRIVATE med benchmark::benchmark)
  add_dependencies(bench_produce_dialog med_assets med_catalogues)
endif()
