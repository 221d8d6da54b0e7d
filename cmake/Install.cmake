# Installing: the program finds its data, modules and slaves beside its own executable, so all of it
# goes into one private folder (<prefix>/lib/frameloom) and <prefix>/bin/frameloom is a link there.
# The desktop's files (entry, icons, MIME type, AppStream data) go where the desktop looks for them.
set(FRAMELOOM_INSTALL_DIR lib/frameloom)

# The programs and every library or module they load; the tests' own modules stay out.
set(frameloom_installed_programs frameloom kmf2_slave mge_slv_kmf2)
set(frameloom_installed_libraries vesk kmf2 kmf2_devices tvl_kmf freeimage_reader tvl_inet2 quillmere sonbrook vandrel
    tvl_zuzeva tvl_ffmpeg05 kmf2_ffmpeg kmf2_zuzeva kmf2_wav kmf2_l3codec kmf2_m2ts)
foreach(target ${frameloom_installed_programs} ${frameloom_installed_libraries})
  if(NOT TARGET ${target})
    continue()
  endif()
  install(TARGETS ${target}
          RUNTIME DESTINATION ${FRAMELOOM_INSTALL_DIR} COMPONENT frameloom
          LIBRARY DESTINATION ${FRAMELOOM_INSTALL_DIR} COMPONENT frameloom NAMELINK_SKIP)
endforeach()

# The data folders the build lays out beside the program.
set(frameloom_data_folders animations bdj filter icons lang musiceffects profile shaders skins themes)
foreach(folder ${frameloom_data_folders})
  install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder} DESTINATION ${FRAMELOOM_INSTALL_DIR}
          COMPONENT frameloom USE_SOURCE_PERMISSIONS)
endforeach()
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/messages.xml ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/product.xml
              ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/LGPL-2.1.txt
        DESTINATION ${FRAMELOOM_INSTALL_DIR} COMPONENT frameloom)

# <prefix>/bin/frameloom: a relative link, so the tree may be moved or packaged under any DESTDIR.
install(CODE "
  set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/frameloom\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(REMOVE \"\${link}\")
  file(CREATE_LINK \"../${FRAMELOOM_INSTALL_DIR}/frameloom\" \"\${link}\" SYMBOLIC)
  message(STATUS \"Installing: \${link}\")
" COMPONENT frameloom)

# The Debian package (`cpack -G DEB` in the build folder): the libraries' packages found by dpkg-shlibdeps,
# beside them the programs and data the program calls or shows at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME frameloom)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tervalon)
set(CPACK_PACKAGE_CONTACT "Tervalon <frameloom@tervalon.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "slideshow maker for photos and music")
set(CPACK_PACKAGE_DESCRIPTION "Frameloom turns photos and music into slideshow movies.
Pictures, blank slides, transitions, titles, credits, captions, music and
narration lie on a time line; pictures move with pan and zoom; themes dress
the show, and the preview plays it with picture and sound. The show becomes
a video file, a DVD or Blu-ray folder with menus, or an upload to a video
portal. It takes no video clips.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS /usr/lib/frameloom)
# DVD menus (spumux, dvdauthor), the display of a production from the command line without one (Xvfb),
# links opened in the browser, the fonts documents name, the icons GTK draws
# and the certificates of the HTTPS peers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "dvdauthor, xvfb, xdg-utils, fonts-liberation2, fonts-dejavu-core, adwaita-icon-theme, librsvg2-common, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
