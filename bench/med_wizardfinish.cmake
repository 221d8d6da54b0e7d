# Finish of the new-project wizard's last page for 300 pictures of 4 MB (the project and its folder of
# copies) beside "cp" of the same files into an empty folder. Needs a display and 2.5 GB of disk:
#   xvfb-run -a build/bin/bench_wizard_finish
if(TARGET med)
  pkg_check_modules(BENCH_FINISH_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
  add_executable(bench_wizard_finish ${CMAKE_CURRENT_LIST_DIR}/med_wizardfinish.cpp)
  target_include_directories(bench_wizard_finish PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_wizard_finish PRIVATE med benchmark::benchmark PkgConfig::BENCH_FINISH_GTK)
  target_compile_definitions(bench_wizard_finish PRIVATE MED_BENCH_PROGRAM_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  add_dependencies(bench_wizard_finish med_assets med_skin_images)
  if(TARGET moviedisc_preview_skin)
    add_dependencies(bench_wizard_finish moviedisc_preview_skin)
  endif()
endif()
