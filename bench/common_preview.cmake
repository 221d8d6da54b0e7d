# The file dialog's preview of a 9 MiB JPEG (file to memory, decode, pixels) beside TurboJPEG's
# tjDecompress2 of the same bytes to the same 32-bit pixels.
if(TARGET common)
  find_library(BENCH_PREVIEW_TURBOJPEG turbojpeg)
  if(BENCH_PREVIEW_TURBOJPEG)
    add_executable(bench_common_preview ${CMAKE_CURRENT_LIST_DIR}/common_preview.cpp)
    target_link_libraries(bench_common_preview PRIVATE common ${BENCH_PREVIEW_TURBOJPEG} benchmark::benchmark)
  endif()
endif()
