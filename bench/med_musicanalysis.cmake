# The music worker's durations of 40 files (CBR and Xing-less VBR MP3, WAV, WMA, made with ffmpeg)
# beside one "ffprobe -show_entries format=duration" per file. Needs a display and ffmpeg:
#   xvfb-run -a build/bin/bench_music_analysis
if(TARGET med)
  pkg_check_modules(BENCH_MUSIC_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
  add_executable(bench_music_analysis ${CMAKE_CURRENT_LIST_DIR}/med_musicanalysis.cpp)
  target_include_directories(bench_music_analysis PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_music_analysis PRIVATE med benchmark::benchmark PkgConfig::BENCH_MUSIC_GTK)
  target_compile_definitions(bench_music_analysis PRIVATE MED_BENCH_PROGRAM_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  if(TARGET kmf2_ffmpeg AND TARGET quillmere)
    add_dependencies(bench_music_analysis kmf2_ffmpeg quillmere)
  endif()
endif()
