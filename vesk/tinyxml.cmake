# TinyXML (Debian's libtinyxml-dev) parses the XML documents and value-store files.
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
target_link_libraries(vesk PUBLIC PkgConfig::TINYXML)
