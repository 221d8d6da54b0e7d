# The Unicode case table: packed from Debian's Unicode Character Database at build time.
set(VESK_UNICODE_DATA /usr/share/unicode/UnicodeData.txt CACHE FILEPATH "UnicodeData.txt of the unicode-data package")
set(VESK_DERIVED_AGE /usr/share/unicode/DerivedAge.txt CACHE FILEPATH "DerivedAge.txt of the unicode-data package")
foreach(ucd_file ${VESK_UNICODE_DATA} ${VESK_DERIVED_AGE})
  if(NOT EXISTS ${ucd_file})
    message(FATAL_ERROR "${ucd_file} is missing; install the Debian package unicode-data")
  endif()
endforeach()

set(vesk_case_table_cpp ${CMAKE_CURRENT_BINARY_DIR}/CaseTableData.cpp)
add_custom_command(
  OUTPUT ${vesk_case_table_cpp}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/tools/gen_case_table.py
          --unicode-data ${VESK_UNICODE_DATA} --derived-age ${VESK_DERIVED_AGE}
          --output ${vesk_case_table_cpp}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tools/gen_case_table.py ${VESK_UNICODE_DATA} ${VESK_DERIVED_AGE}
  COMMENT "Generating the Unicode case table"
  VERBATIM)
target_sources(vesk PRIVATE ${vesk_case_table_cpp})
