# Image scaling: the foundation's nearest, bilinear and smooth scalers beside libswscale.
if(TARGET vesk)
  pkg_check_modules(VESK_IMAGE_BENCH_SWS REQUIRED IMPORTED_TARGET libswscale libavutil)
  add_executable(bench_vesk_image ${CMAKE_CURRENT_LIST_DIR}/vesk_image_bench.cpp)
  target_link_libraries(bench_vesk_image PRIVATE vesk benchmark::benchmark PkgConfig::VESK_IMAGE_BENCH_SWS)
endif()
