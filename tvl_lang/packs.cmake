# Builds the language packs of every pack and language from tvl_lang/packs into the program's
# lang folder, and checks that every text key of the sources is in the table with the same default.
set(tvl_lang_pack_source ${CMAKE_CURRENT_SOURCE_DIR}/packs)
set(tvl_lang_pack_dir ${CMAKE_BINARY_DIR}/lang)
set(tvl_lang_pack_names DivadAvidav RevavAravir RozuvOzazavizaz graphics vesk wxwidgets common)
set(tvl_lang_pack_files)
foreach(pack ${tvl_lang_pack_names})
  foreach(tag en-US de-DE)
    list(APPEND tvl_lang_pack_files ${tvl_lang_pack_dir}/${pack}-${tag}.tvllang)
  endforeach()
endforeach()

# Every area's sources take part in the key check.
set(tvl_lang_code_dirs)
file(GLOB tvl_lang_areas LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/*)
foreach(area ${tvl_lang_areas})
  get_filename_component(area_name ${area} NAME)
  if(IS_DIRECTORY ${area} AND EXISTS ${area}/CMakeLists.txt AND NOT area_name MATCHES "^(build|bench|docs|\\.)")
    list(APPEND tvl_lang_code_dirs ${area})
  endif()
endforeach()
file(GLOB_RECURSE tvl_lang_code_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/*/src/*.cpp ${CMAKE_SOURCE_DIR}/*/src/*.h)
file(GLOB tvl_lang_pack_inputs CONFIGURE_DEPENDS ${tvl_lang_pack_source}/*)

add_custom_command(
  OUTPUT ${tvl_lang_pack_files}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tools/langpack.py build ${tvl_lang_pack_source}
          ${tvl_lang_pack_dir} --code ${tvl_lang_code_dirs}
  COMMAND ${CMAKE_COMMAND} -E touch ${tvl_lang_pack_files}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/langpack.py ${tvl_lang_pack_inputs} ${tvl_lang_code_files}
  COMMENT "Writing the language packs and checking the text keys of the sources")
add_custom_target(tvl_lang_packs ALL DEPENDS ${tvl_lang_pack_files})
