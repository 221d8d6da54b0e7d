# A picture frame with Ken Burns from the prepared-picture cache, beside libswscale's bilinear scaling of
# the same crop to 2000 x 1125 followed by a Cairo composite onto the frame.
if(TARGET med)
  pkg_check_modules(BENCH_PICTUREFRAME IMPORTED_TARGET libswscale libavutil cairo)
  if(BENCH_PICTUREFRAME_FOUND)
    add_executable(bench_med_pictureframe ${CMAKE_CURRENT_LIST_DIR}/med_pictureframe.cpp)
    target_link_libraries(bench_med_pictureframe PRIVATE med PkgConfig::BENCH_PICTUREFRAME benchmark::benchmark)
  endif()
endif()
