# Plug-ins in a slave process beside the same plug-in in process and beside an ffmpeg pipe.
if(TARGET kmf2_ffmpeg AND TARGET kmf2_slave)
  add_executable(bench_kmf2_boxed ${CMAKE_CURRENT_LIST_DIR}/kmf2_boxed.cpp)
  target_link_libraries(bench_kmf2_boxed PRIVATE kmf2 benchmark::benchmark)
  target_compile_definitions(bench_kmf2_boxed PRIVATE
    KMF2_BENCH_CLIPS="${CMAKE_BINARY_DIR}/kmf2-clips"
    KMF2_CLIP_SCRIPT="${CMAKE_SOURCE_DIR}/kmf2/tools/make_test_clips.sh")
  add_dependencies(bench_kmf2_boxed kmf2_ffmpeg kmf2_slave kmf2_test_slave)
endif()
