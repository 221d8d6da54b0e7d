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

# The generator refuses databases that do not give the expected table.
set(vesk_gen_dir ${CMAKE_CURRENT_BINARY_DIR}/casetable_generator_test)
file(WRITE ${vesk_gen_dir}/DerivedAge.txt "0000..007F    ; 1.1 # test\n10000..1007F  ; 4.0 # test\n")
file(WRITE ${vesk_gen_dir}/FewBlocks.txt "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n")
file(WRITE ${vesk_gen_dir}/WideDelta.txt "10041;TEST;Lu;0;L;;;;;N;;;;0061;\n")
set(vesk_gen_FewBlocks_error "distinct blocks, expected")
set(vesk_gen_WideDelta_error "does not fit 15 bits")
foreach(bad FewBlocks WideDelta)
  add_test(NAME vesk.casetable_generator.refuses${bad}
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/tools/gen_case_table.py
                   --unicode-data ${vesk_gen_dir}/${bad}.txt --derived-age ${vesk_gen_dir}/DerivedAge.txt
                   --output ${vesk_gen_dir}/${bad}.cpp)
  set_tests_properties(vesk.casetable_generator.refuses${bad}
                       PROPERTIES PASS_REGULAR_EXPRESSION "error: .*${vesk_gen_${bad}_error}")
endforeach()
