# kmf2_ffmpeg beside the ffmpeg program: decoding the 1080p H.264 clip to YV12 pictures, and one still.
if(TARGET kmf2_ffmpeg)
  add_executable(bench_kmf2_ffmpeg ${CMAKE_CURRENT_LIST_DIR}/kmf2_ffmpeg.cpp)
  target_link_libraries(bench_kmf2_ffmpeg PRIVATE kmf2 benchmark::benchmark)
  target_compile_definitions(bench_kmf2_ffmpeg PRIVATE
    KMF2_BENCH_CLIPS="${CMAKE_BINARY_DIR}/kmf2-clips"
    KMF2_CLIP_SCRIPT="${CMAKE_SOURCE_DIR}/kmf2/tools/make_test_clips.sh")
  add_dependencies(bench_kmf2_ffmpeg kmf2_ffmpeg)
endif()
