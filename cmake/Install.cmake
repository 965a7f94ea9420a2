# Installed like a desktop program: the programs, their data and the help page
# together under lib/ventlecraft/ (the program finds its data beside itself),
# bin/Ventle a link to it, and the desktop entry, icon and AppStream metainfo
# under share/. "cpack -G DEB" in the build folder makes a Debian package.
include(GNUInstallDirs)
set(VENTLE_INSTALL_DIR lib/ventlecraft)
set(VENTLE_APP_ID org.example.ventlecraft.Ventlecraft)

install(TARGETS Ventle Ventlewake RUNTIME DESTINATION ${VENTLE_INSTALL_DIR})
install(FILES ${VENTLE_SHIPPED_FILES} DESTINATION ${VENTLE_INSTALL_DIR})
# Built with the layer check, the layers are shared libraries the programs need.
if(VENTLE_LAYER_CHECK)
  get_property(layers GLOBAL PROPERTY VENTLE_LAYERS)
  install(TARGETS ${layers} LIBRARY DESTINATION ${VENTLE_INSTALL_DIR})
endif()
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/ventle.png DESTINATION ${VENTLE_INSTALL_DIR}
        RENAME Ventle.png)
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK ../${VENTLE_INSTALL_DIR}/Ventle
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/Ventle\" SYMBOLIC)")

set(VENTLE_EXEC Ventle)
configure_file(${CMAKE_SOURCE_DIR}/resources/desktop/${VENTLE_APP_ID}.desktop.in
               ${CMAKE_BINARY_DIR}/${VENTLE_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/desktop/${VENTLE_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/${VENTLE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${VENTLE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/${VENTLE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/ventle.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME ${VENTLE_APP_ID}.png)

set(CPACK_PACKAGE_NAME ventlecraft)
set(CPACK_PACKAGE_VENDOR "The Ventlecraft developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Protect e-mail addresses in hand-written HTML pages")
set(CPACK_PACKAGE_CONTACT "support@ventlecraft.example.org")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ventlecraft)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-ipafont-gothic")
include(CPack)
