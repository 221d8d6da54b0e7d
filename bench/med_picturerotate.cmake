# The picture dialog's reload of a 24 MP JPEG at 800 pixels after a quarter turn, beside ImageMagick.
if(TARGET graphics)
  add_executable(bench_picture_rotate ${CMAKE_CURRENT_LIST_DIR}/med_picturerotate.cpp)
  target_link_libraries(bench_picture_rotate PRIVATE graphics benchmark::benchmark)
endif()
