# Typing into a long text in the text dialog, preview included, beside a plain rich text control.
if(TARGET graphics)
  add_executable(bench_graphics_textdialog ${CMAKE_CURRENT_LIST_DIR}/graphics_textdialog.cpp)
  target_link_libraries(bench_graphics_textdialog PRIVATE graphics benchmark::benchmark)
endif()
