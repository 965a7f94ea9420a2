# Installed like a desktop program: the programs, their data and the help page
# together under lib/ventlecraft/ (the program finds its data beside itself),
# bin/Ventle a link to it, and the desktop entry, icon and AppStream metainfo
# under share/. "cpack -G DEB" in the build folder makes a Debian package.
include(GNUInstallDirs)
set(VENTLE_INSTALL_DIR lib/ventlecraft)
set(VENTLE_APP_ID org.example.ventlecraft)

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
# The screenshot the metainfo names is the gallery's picture of the main
# window at work; its size is read from the PNG header.
set(VENTLE_SCREENSHOT ${CMAKE_SOURCE_DIR}/resources/screenshots/main-window.png)
file(READ ${VENTLE_SCREENSHOT} header OFFSET 16 LIMIT 8 HEX)
string(SUBSTRING ${header} 0 8 width)
string(SUBSTRING ${header} 8 8 height)
math(EXPR VENTLE_SCREENSHOT_WIDTH "0x${width}")
math(EXPR VENTLE_SCREENSHOT_HEIGHT "0x${height}")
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
foreach(size 16 32 48 64 128)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/hicolor/ventle-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VENTLE_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/ventle.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${VENTLE_APP_ID}.svg)
install(FILES ${VENTLE_SCREENSHOT} DESTINATION ${CMAKE_INSTALL_DATADIR}/ventlecraft/screenshots)

# What Debian expects beside the program: the copyright file and a changelog
# compressed without a time stamp.
set(VENTLE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/ventlecraft)
install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/copyright DESTINATION ${VENTLE_DOC_DIR})
configure_file(${CMAKE_SOURCE_DIR}/resources/debian/changelog.in ${CMAKE_BINARY_DIR}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.Debian.gz
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/changelog.Debian > ${CMAKE_BINARY_DIR}/changelog.Debian.gz
  DEPENDS ${CMAKE_BINARY_DIR}/changelog.Debian)
add_custom_target(VentleDebianChangelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.Debian.gz DESTINATION ${VENTLE_DOC_DIR})

set(CPACK_PACKAGE_NAME ventlecraft)
set(CPACK_PACKAGE_VENDOR "The Ventlecraft developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "protect e-mail addresses in hand-written HTML pages")
set(CPACK_PACKAGE_DESCRIPTION
    "Ventlecraft rewrites e-mail addresses, mailto: links and any text of an HTML\n\
page into character references, or into a small script that writes the text in\n\
pieces, so that address harvesters cannot read them from the page source while\n\
a browser shows exactly the same page.\n\
.\n\
It converts typed or pasted text, whole pages and whole site folders, builds\n\
mail links, checks pages for addresses left in plain text (with an exit status\n\
for CI), and offers a clipboard agent in the notification area. The windows\n\
speak English and Japanese.")
set(CPACK_PACKAGE_CONTACT "The Ventlecraft developers <support@ventlecraft.example.org>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ventlecraft)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://ventlecraft.example.org/")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its display back ends (X11, Wayland, offscreen) as plugins, which
# no library dependency names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-ipafont-gothic")
include(CPack)
