# Text conversion and search of vesk strings, beside glibc's iconv and std::u16string_view, and the
# case-insensitive search beside ICU where its development files are installed.
if(TARGET vesk)
  add_executable(bench_vesk_string ${CMAKE_CURRENT_LIST_DIR}/vesk_string_bench.cpp)
  target_link_libraries(bench_vesk_string PRIVATE vesk benchmark::benchmark)
  pkg_check_modules(VESK_STRING_BENCH_ICU IMPORTED_TARGET icu-uc)
  if(VESK_STRING_BENCH_ICU_FOUND)
    target_compile_definitions(bench_vesk_string PRIVATE VESK_STRING_BENCH_ICU)
    target_link_libraries(bench_vesk_string PRIVATE PkgConfig::VESK_STRING_BENCH_ICU)
  endif()
endif()
