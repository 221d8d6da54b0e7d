# Base64 of the graphic resource stores beside OpenSSL's block coder.
if(TARGET graphics)
  pkg_check_modules(GRAPHICS_BENCH_SSL REQUIRED IMPORTED_TARGET libcrypto)
  add_executable(bench_graphics_base64 ${CMAKE_CURRENT_LIST_DIR}/graphics_base64.cpp)
  target_link_libraries(bench_graphics_base64 PRIVATE graphics benchmark::benchmark PkgConfig::GRAPHICS_BENCH_SSL)
endif()
