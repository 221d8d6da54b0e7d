# Colour conversion and real FFT of the media client against libswscale, libyuv and FFTW.
pkg_check_modules(KMF2_BENCH_SWS IMPORTED_TARGET libswscale libavutil)
pkg_check_modules(KMF2_BENCH_FFTW IMPORTED_TARGET fftw3f)
find_library(KMF2_BENCH_LIBYUV yuv)
find_path(KMF2_BENCH_LIBYUV_INCLUDE libyuv.h)
if(TARGET kmf2 AND KMF2_BENCH_SWS_FOUND AND KMF2_BENCH_FFTW_FOUND AND KMF2_BENCH_LIBYUV
   AND KMF2_BENCH_LIBYUV_INCLUDE)
  add_executable(bench_kmf2_kernels ${CMAKE_CURRENT_LIST_DIR}/kmf2_kernels.cpp)
  target_include_directories(bench_kmf2_kernels PRIVATE ${KMF2_BENCH_LIBYUV_INCLUDE} ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_kmf2_kernels PRIVATE kmf2 benchmark::benchmark
                        PkgConfig::KMF2_BENCH_SWS PkgConfig::KMF2_BENCH_FFTW ${KMF2_BENCH_LIBYUV})
else()
  message(STATUS "bench_kmf2_kernels skipped: needs libswscale, fftw3f and libyuv")
endif()
