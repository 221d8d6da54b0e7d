# The scene-cut search over a 60-s 1080p H.264 clip (one cut near its end), in frames per second, beside
# FFmpeg's scdet filter over the same file; both decode every frame. Needs a display:
#   xvfb-run -a build/bin/bench_cutfinder
if(TARGET med AND TARGET tvl_ffmpeg05)
  add_executable(bench_cutfinder ${CMAKE_CURRENT_LIST_DIR}/med_cutfinder.cpp)
  target_link_libraries(bench_cutfinder PRIVATE med benchmark::benchmark)
  target_include_directories(bench_cutfinder PRIVATE ${CMAKE_SOURCE_DIR}/med/fuzz)
  target_compile_definitions(bench_cutfinder PRIVATE MED_BENCH_CUT_CLIP="${CMAKE_BINARY_DIR}/bench-cutfinder/clip1080.mp4")
  add_dependencies(bench_cutfinder tvl_ffmpeg05)
endif()
