# A 1 GiB upload through the file production's portal upload (sign-in, the status dialog's progress)
# to the portal's local HTTPS test server, beside curl -T of the same file to the same server.
# Needs a display: xvfb-run -a build/bin/bench_portal_upload
if(TARGET med)
  add_executable(bench_portal_upload ${CMAKE_CURRENT_LIST_DIR}/med_portalupload.cpp)
  target_include_directories(bench_portal_upload PRIVATE ${CMAKE_SOURCE_DIR}/curlpp/test)
  target_link_libraries(bench_portal_upload PRIVATE med benchmark::benchmark)
  target_compile_definitions(bench_portal_upload PRIVATE PORTAL_PYTHON="${Python3_EXECUTABLE}"
                             PORTAL_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/portal/test/data/portal_server.py")
  add_dependencies(bench_portal_upload med_assets)
endif()
