# The picture decoders: libjpeg for JPEG, libmng (with zlib and libjpeg behind it) for PNG, JNG and MNG.
pkg_check_modules(VESK_JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(VESK_ZLIB REQUIRED IMPORTED_TARGET zlib)
# libmng ships no pkg-config file.
find_path(VESK_MNG_INCLUDE_DIR libmng.h REQUIRED)
find_library(VESK_MNG_LIBRARY mng REQUIRED)
target_include_directories(vesk SYSTEM PUBLIC ${VESK_MNG_INCLUDE_DIR})
target_link_libraries(vesk PUBLIC ${VESK_MNG_LIBRARY} PkgConfig::VESK_JPEG PkgConfig::VESK_ZLIB)
