# The disc engine rendering the speed show (20 photos of 4000x3000, pan-and-zoom, crossfades, 1080p25)
# through its data source into a null sink, beside ffmpeg's zoompan + xfade graph on the same show; and
# quillmere-probe --null on it, a process a round, with its CPU time per frame and peak memory beside x264's.
if(TARGET quillmere)
  add_executable(bench_quillmere ${CMAKE_CURRENT_LIST_DIR}/quillmere_render.cpp)
  pkg_check_modules(BENCH_QUILLMERE_AV REQUIRED IMPORTED_TARGET libavcodec libavutil)
  target_include_directories(bench_quillmere PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_quillmere PRIVATE quillmere_headers kmf2 benchmark::benchmark PkgConfig::BENCH_QUILLMERE_AV
                        ${CMAKE_DL_LIBS})
  target_compile_definitions(bench_quillmere PRIVATE
    QUILLMERE_BENCH_SHOW_SCRIPT="${CMAKE_SOURCE_DIR}/quillmere/tools/make_bench_show.py"
    QUILLMERE_BENCH_FOLDER="${CMAKE_BINARY_DIR}/quillmere-bench"
    QUILLMERE_DATA_DIR="${CMAKE_BINARY_DIR}"
    QUILLMERE_PROBE_BIN="$<TARGET_FILE:quillmere-probe>")
  add_dependencies(bench_quillmere quillmere quillmere_effects kmf2_ffmpeg quillmere-probe)
endif()
