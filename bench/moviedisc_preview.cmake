# The preview panel: its bilinear scaler beside libswscale on one 1080p frame into 1280x720, and a
# panel with a 1280x720 picture area playing the speed show (quillmere/tools/make_bench_show.py)
# requested at 1920x1080 on the null sound device. Run under Xvfb and taskset -c 0-3:
#   taskset -c 0-3 xvfb-run -a -s "-screen 0 1600x1200x24" build/bin/bench_moviedisc_preview
if(TARGET moviedisc_preview)
  pkg_check_modules(MOVIEDISC_BENCH_SWS REQUIRED IMPORTED_TARGET libswscale libavutil)
  add_executable(bench_moviedisc_preview ${CMAKE_CURRENT_LIST_DIR}/moviedisc_preview.cpp)
  target_link_libraries(bench_moviedisc_preview PRIVATE moviedisc_preview benchmark::benchmark
                        PkgConfig::MOVIEDISC_BENCH_SWS)
  target_compile_definitions(bench_moviedisc_preview PRIVATE
    QUILLMERE_BENCH_SHOW_SCRIPT="${CMAKE_SOURCE_DIR}/quillmere/tools/make_bench_show.py"
    QUILLMERE_BENCH_FOLDER="${CMAKE_BINARY_DIR}/quillmere-bench"
    PREVIEW_PROGRAM_FOLDER="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  add_dependencies(bench_moviedisc_preview quillmere quillmere_effects kmf2_ffmpeg moviedisc_preview_skin)
endif()
