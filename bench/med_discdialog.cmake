# A 119-s PAL 16:9 show with the simple menu made into a DVD folder through the disc production dialog,
# beside the DVD creator alone on the same content and ffmpeg -target pal-dvd plus dvdauthor on frames of
# the same picture and tone. Needs a display, ffmpeg and dvdauthor:
#   xvfb-run -a build/bin/bench_discdialog
if(TARGET med AND TARGET authed_simplemenu)
  add_executable(bench_discdialog ${CMAKE_CURRENT_LIST_DIR}/med_discdialog.cpp)
  target_include_directories(bench_discdialog PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_discdialog PRIVATE med authed_simplemenu benchmark::benchmark)
  target_compile_definitions(bench_discdialog PRIVATE MED_BENCH_PROGRAM_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  add_dependencies(bench_discdialog med_assets med_catalogues med_skin_images)
  if(TARGET quillmere AND TARGET kmf2_ffmpeg)
    add_dependencies(bench_discdialog quillmere quillmere_effects kmf2_ffmpeg kmf2_m2ts kmf2_wav kmf2_slave mge_slv_kmf2)
  endif()
endif()
