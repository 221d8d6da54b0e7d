# The sample-rate converter beside ffmpeg's aresample and sox, and the normaliser's analysis beside
# ffmpeg's ebur128 filter, on one hour of generated sound (FRAMELOOM_BENCH_AUDIO_SECONDS to change it).
if(TARGET kmf2 AND TARGET sonbrook)
  add_executable(bench_kmf2_audio ${CMAKE_CURRENT_LIST_DIR}/kmf2_audio.cpp)
  target_link_libraries(bench_kmf2_audio PRIVATE kmf2 benchmark::benchmark)
  add_dependencies(bench_kmf2_audio sonbrook)
endif()
