# A 20,000-entry language file read into the text localizer, beside GNU gettext loading a .mo of the
# same texts and looking every key up once.
if(TARGET tvl_lang)
  add_executable(bench_tvl_lang_load ${CMAKE_CURRENT_LIST_DIR}/tvl_lang_load.cpp)
  target_link_libraries(bench_tvl_lang_load PRIVATE tvl_lang benchmark::benchmark)
endif()
