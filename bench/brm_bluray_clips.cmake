# Four 1080p Blu-ray clips of one rendered show: the clip encoder's parallel run beside the same four
# one after another, and each beside ffmpeg's MPEG-2 + LPCM m2ts encode of the same rendered frames.
if(TARGET quillmere AND TARGET brm)
  add_executable(bench_brm_bluray_clips ${CMAKE_CURRENT_LIST_DIR}/brm_bluray_clips.cpp)
  target_link_libraries(bench_brm_bluray_clips PRIVATE brm quillmere_headers quillmere_core benchmark::benchmark
                        ${CMAKE_DL_LIBS})
  target_include_directories(bench_brm_bluray_clips PRIVATE ${CMAKE_SOURCE_DIR}/moviedisc/test)
  target_compile_definitions(bench_brm_bluray_clips PRIVATE QUILLMERE_LIBRARY="$<TARGET_FILE:quillmere>")
  add_dependencies(bench_brm_bluray_clips quillmere quillmere_effects mge_slv_kmf2 kmf2_m2ts)
endif()
