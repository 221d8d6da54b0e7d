# The encoding pipeline beside the x264 floor: the same 1080p25 frames to H.264 veryfast with MP3, in
# process, through the slave, and through ffmpeg reading raw frames from a pipe.
if(TARGET mge AND TARGET mge_slv_kmf2)
  add_executable(bench_mge_encode ${CMAKE_CURRENT_LIST_DIR}/mge_encode.cpp)
  target_include_directories(bench_mge_encode PRIVATE ${CMAKE_SOURCE_DIR}/mge/test)
  target_link_libraries(bench_mge_encode PRIVATE mge benchmark::benchmark)
  add_dependencies(bench_mge_encode mge_slv_kmf2 mge_test_sources kmf2_ffmpeg kmf2_l3codec kmf2_wav kmf2_slave)
endif()
