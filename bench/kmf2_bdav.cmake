# Our BDAV muxer beside ffmpeg's m2ts mode on a 10-min 1080p MPEG-2 stream and its WAV.
if(TARGET kmf2_m2ts)
  pkg_check_modules(BENCH_BDAV_AV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
  add_executable(bench_kmf2_bdav ${CMAKE_CURRENT_LIST_DIR}/kmf2_bdav.cpp
                 ${CMAKE_SOURCE_DIR}/kmf2/modules/m2ts/BdavMuxer.cpp)
  target_include_directories(bench_kmf2_bdav PRIVATE ${CMAKE_SOURCE_DIR}/kmf2/modules/m2ts)
  target_link_libraries(bench_kmf2_bdav PRIVATE PkgConfig::BENCH_BDAV_AV ffmpeg05_meta benchmark::benchmark)
  target_compile_definitions(bench_kmf2_bdav PRIVATE BENCH_BDAV_INPUTS="${CMAKE_BINARY_DIR}/bdav-bench")
endif()
