# A 119-s show authored as a PAL DVD by the disc engine, beside ffmpeg's -target pal-dvd over the same
# frames followed by dvdauthor.
if(TARGET quillmere)
  add_executable(bench_brm_dvd ${CMAKE_CURRENT_LIST_DIR}/brm_dvd.cpp)
  target_link_libraries(bench_brm_dvd PRIVATE quillmere_headers quillmere_core benchmark::benchmark ${CMAKE_DL_LIBS})
  target_compile_definitions(bench_brm_dvd PRIVATE QUILLMERE_LIBRARY="$<TARGET_FILE:quillmere>")
  add_dependencies(bench_brm_dvd quillmere quillmere_effects)
endif()
