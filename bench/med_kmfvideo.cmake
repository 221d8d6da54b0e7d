# The video source's pictures at 20 spread times of a 1080p H.264 clip (size class 2) beside the same
# seek, decode and scale written on libavformat, libavcodec and libswscale, and beside a plain decode that
# scales every frame as the source's graph does; each row counts the packets sent to the decoder. Needs a display:
#   xvfb-run -a build/bin/bench_kmfvideo
if(TARGET med AND TARGET tvl_ffmpeg05)
  pkg_check_modules(BENCH_KMFVIDEO_AV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
  add_executable(bench_kmfvideo ${CMAKE_CURRENT_LIST_DIR}/med_kmfvideo.cpp)
  target_link_libraries(bench_kmfvideo PRIVATE med benchmark::benchmark PkgConfig::BENCH_KMFVIDEO_AV)
  target_include_directories(bench_kmfvideo PRIVATE ${CMAKE_SOURCE_DIR}/med/fuzz ${CMAKE_SOURCE_DIR}/med/test)
  # Its own avcodec_send_packet counts what our picture module sends too.
  set_target_properties(bench_kmfvideo PROPERTIES ENABLE_EXPORTS ON)
  target_compile_definitions(bench_kmfvideo PRIVATE MED_BENCH_CLIP="${CMAKE_BINARY_DIR}/bench-kmfvideo/clip1080.mp4")
  add_dependencies(bench_kmfvideo tvl_ffmpeg05)
endif()
