# Painting 100 labelled bitmap buttons (nine-slice faces, icons, badges) beside 100 native GTK buttons
# of the same sizes and labels drawn by GTK itself. Needs a display:
# xvfb-run -a build/bin/bench_editorbuttons
if(TARGET med)
  pkg_check_modules(BENCH_EDITORBUTTONS_GTK REQUIRED IMPORTED_TARGET cairo gtk+-3.0)
  add_executable(bench_editorbuttons ${CMAKE_CURRENT_LIST_DIR}/med_editorbuttons.cpp)
  target_include_directories(bench_editorbuttons PRIVATE ${CMAKE_SOURCE_DIR}/med/test)
  target_compile_definitions(bench_editorbuttons PRIVATE MED_SKIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/skins/default")
  target_link_libraries(bench_editorbuttons PRIVATE med benchmark::benchmark PkgConfig::BENCH_EDITORBUTTONS_GTK)
  add_dependencies(bench_editorbuttons med_skin_images)
endif()
