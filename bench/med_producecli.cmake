# The whole job from the command line (frameloom -produce on the speed show: render, H.264 and AAC into an
# MP4) beside ffmpeg's zoompan + xfade job into libx264 veryfast CRF 23 with AAC, and the x264 floor:
# libx264 alone on the show's raw frames, at CRF 23 and at our file's own settings; and the bits of our
# frames at CRF 23 beside ffmpeg's; ours and the floor at our settings in alternating pairs
# (PairsAtOurSettings, with the load and the CPU per frame of the renderer and of x264, and PairsAtOurSettingsLoaded,
# the same pairs beside stress-ng --cpu on every core that the bench starts itself); and the command
# line's fixed cost (FixedCost: a 1-s and a 3-s show of one photo, the line through both at 0 frames,
# beside ffmpeg's own); FRAMELOOM_BENCH_BIN times another build's frameloom; and the default file's bits
# at equal SSIM (BitsAtEqualSsim: ours beside a libx264 veryfast CRF ladder on our own frames).
# FRAMELOOM_BENCH_PHOTOS sets the show's photos (20: 119 s), and FRAMELOOM_BENCH_QUALITY the produce
# quality (0.75, one pass). Needs a display and ffmpeg: xvfb-run -a build/bin/bench_produce_cli
if(TARGET frameloom)
  add_executable(bench_produce_cli ${CMAKE_CURRENT_LIST_DIR}/med_producecli.cpp)
  target_include_directories(bench_produce_cli PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_produce_cli PRIVATE benchmark::benchmark)
  target_compile_definitions(bench_produce_cli PRIVATE
    FRAMELOOM_BIN="$<TARGET_FILE:frameloom>"
    PROBE_BIN="$<TARGET_FILE:quillmere-probe>"
    BENCH_SHOW_SCRIPT="${CMAKE_SOURCE_DIR}/quillmere/tools/make_bench_show.py"
    BENCH_FOLDER="${CMAKE_BINARY_DIR}/producecli-bench")
  add_dependencies(bench_produce_cli frameloom quillmere quillmere_effects sonbrook vandrel kmf2_ffmpeg kmf2_zuzeva
                   kmf2_l3codec kmf2_wav kmf2_slave mge_slv_kmf2 moviedisc_preview_skin quillmere-probe)
endif()
