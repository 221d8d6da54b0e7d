# The recorder's converter and MP3 writer on ten minutes of 48 kHz mono, beside lame -b 128 on the same
# samples as WAV (FRAMELOOM_BENCH_RECORDING_SECONDS to change the length).
if(TARGET med)
  add_executable(bench_med_recording ${CMAKE_CURRENT_LIST_DIR}/med_recording.cpp)
  target_link_libraries(bench_med_recording PRIVATE med benchmark::benchmark)
  add_dependencies(bench_med_recording kmf2_l3codec)
endif()
