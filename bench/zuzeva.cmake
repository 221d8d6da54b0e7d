# MP3 decoding: tvl_zuzeva (module and decoder) against mpg123 and FFmpeg.
if(TARGET tvl_zuzeva)
  pkg_check_modules(ZUZEVA_BENCH_MPG123 REQUIRED IMPORTED_TARGET libmpg123)
  pkg_check_modules(ZUZEVA_BENCH_AV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
  add_executable(bench_zuzeva ${CMAKE_CURRENT_LIST_DIR}/zuzeva_decode.cpp)
  target_link_libraries(bench_zuzeva PRIVATE zuzeva_decoder tvl_kmf benchmark::benchmark
    PkgConfig::ZUZEVA_BENCH_MPG123 PkgConfig::ZUZEVA_BENCH_AV)
  target_compile_definitions(bench_zuzeva PRIVATE
    TVL_ZUZEVA_MODULE="$<TARGET_FILE:tvl_zuzeva>"
    ZUZEVA_BENCH_FILE="${CMAKE_BINARY_DIR}/bench-data/zuzeva_10min.mp3")
  add_dependencies(bench_zuzeva tvl_zuzeva)
endif()
