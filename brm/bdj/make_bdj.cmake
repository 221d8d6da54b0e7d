# Builds the disc's menu application: compiles the Xlet against the player's BD-J classes (class path
# only), packs 00000.jar, signs it with a disc root key made in the build tree and exports that key's
# certificate as app.discroot.crt. The key never leaves the build tree.
#
# cmake -DSOURCES=<dir> -DBDJ_CLASSES=<jar> -DWORK=<build dir> -DOUT=<bdj folder> -DMASTER=<file>
#       -DJAVAC=... -DJAR=... -DKEYTOOL=... -DJARSIGNER=... -P make_bdj.cmake
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE ${WORK}/classes)
file(MAKE_DIRECTORY ${WORK}/classes ${OUT})
file(GLOB_RECURSE java_sources ${SOURCES}/*.java)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGV0} failed (${rc}):\n${out}${err}")
  endif()
endfunction()

run(${JAVAC} --release 8 -nowarn -encoding UTF-8 -cp ${BDJ_CLASSES} -d ${WORK}/classes ${java_sources})
file(REMOVE ${WORK}/00000.jar)
run(${JAR} cf ${WORK}/00000.jar -C ${WORK}/classes .)

# One random store password per build tree.
set(password_file ${WORK}/keystore.password)
if(NOT EXISTS ${password_file})
  string(RANDOM LENGTH 32 password)
  file(WRITE ${password_file} "${password}")
endif()
set(keystore ${WORK}/discroot.p12)
if(NOT EXISTS ${keystore})
  run(${KEYTOOL} -genkeypair -keystore ${keystore} -storetype PKCS12 -storepass:file ${password_file}
      -alias discroot -keyalg RSA -keysize 2048 -sigalg SHA256withRSA -validity 7300
      -dname "CN=Frameloom disc root, O=Frameloom")
endif()
run(${KEYTOOL} -exportcert -keystore ${keystore} -storetype PKCS12 -storepass:file ${password_file}
    -alias discroot -file ${WORK}/app.discroot.crt)
run(${JARSIGNER} -keystore ${keystore} -storetype PKCS12 -storepass:file ${password_file}
    -signedjar ${OUT}/00000.jar ${WORK}/00000.jar discroot)
file(COPY_FILE ${WORK}/app.discroot.crt ${OUT}/app.discroot.crt)
file(READ ${MASTER} master)
string(STRIP "${master}" master)
file(WRITE ${OUT}/00000.xlet "${master}\n")
