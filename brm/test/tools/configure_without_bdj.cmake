# Configures the tree in scratch folders with a piece of the BD-J tool chain taken away: each must stop
# with an error that names what is missing and the switch that leaves the menu out.
# cmake -DSOURCE=<tree> -DGENERATOR=<generator> -P configure_without_bdj.cmake
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(scratch_root "$ENV{TMPDIR}")
else()
  set(scratch_root /tmp)
endif()
string(RANDOM LENGTH 8 tag)
set(scratch "${scratch_root}/brm_bdj_configure_${tag}")

# Each case: what is taken away (cache settings, joined by "|"), then the text the error must hold.
set(cases
  "CMAKE_DISABLE_FIND_PACKAGE_Java=ON" "missing javac (openjdk-17-jdk-headless), jar (openjdk-17-jdk-headless)"
  "BRM_KEYTOOL=${scratch}/no/keytool" "missing keytool (openjdk-17-jdk-headless)"
  "BRM_JARSIGNER=${scratch}/no/jarsigner" "missing jarsigner (openjdk-17-jdk-headless)")
set(failures "")
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET cases ${i} taken)
  list(GET cases ${j} expected)
  string(REPLACE "|" ";" settings "${taken}")
  set(arguments "")
  foreach(setting ${settings})
    list(APPEND arguments "-D${setting}")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${scratch}/build${i}" -G "${GENERATOR}" ${arguments}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE_RECURSE "${scratch}/build${i}")
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${err}")
  if(result EQUAL 0)
    string(APPEND failures "\n${taken}: configuring succeeded")
  elseif(NOT said MATCHES "The Blu-ray disc menu cannot be built")
    string(APPEND failures "\n${taken}: another error: ${err}")
  else()
    string(FIND "${said}" "${expected}" at)
    string(FIND "${said}" "-DFRAMELOOM_BDJ_MENU=OFF" switch)
    if(at LESS 0 OR switch LESS 0)
      string(APPEND failures "\n${taken}: the error does not say \"${expected}\" and the switch: ${err}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE "${scratch}")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
