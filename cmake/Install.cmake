# Installed like a desktop program: the programs, their data and the help page
# together under lib/ventlecraft/ (a program finds its data beside itself),
# bin/ventle and bin/Ventle links to them, the man pages, and the desktop
# entry, icons and AppStream metainfo under share/. Two components, one Debian
# package each ("cpack -G DEB" in the build folder):
#   cli      ventlecraft-cli: ventle, the data files, its man page; no Qt
#   desktop  ventlecraft: Ventle, Ventlewake, the help page and the desktop's
#            files; depends on ventlecraft-cli
include(GNUInstallDirs)
set(VENTLE_INSTALL_DIR lib/ventlecraft)
set(VENTLE_APP_ID org.example.ventlecraft)

install(TARGETS ventle RUNTIME DESTINATION ${VENTLE_INSTALL_DIR} COMPONENT cli)
install(TARGETS Ventle Ventlewake RUNTIME DESTINATION ${VENTLE_INSTALL_DIR} COMPONENT desktop)
set(data_files ${VENTLE_SHIPPED_FILES})
list(FILTER data_files INCLUDE REGEX "\\.dat$")
set(help_files ${VENTLE_SHIPPED_FILES})
list(FILTER help_files EXCLUDE REGEX "\\.dat$")
install(FILES ${data_files} DESTINATION ${VENTLE_INSTALL_DIR} COMPONENT cli)
install(FILES ${help_files} DESTINATION ${VENTLE_INSTALL_DIR} COMPONENT desktop)
# Built with the layer check, the layers are shared libraries the programs
# need: those of engine/ and core/ go with ventle, the windows' with Ventle.
if(VENTLE_LAYER_CHECK)
  get_property(layers GLOBAL PROPERTY VENTLE_LAYERS)
  foreach(layer ${layers})
    get_target_property(folder ${layer} SOURCE_DIR)
    set(component desktop)
    if(folder MATCHES "^${CMAKE_SOURCE_DIR}/(engine|core)(/|$)")
      set(component cli)
    endif()
    install(TARGETS ${layer} LIBRARY DESTINATION ${VENTLE_INSTALL_DIR} COMPONENT ${component})
  endforeach()
endif()
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/ventle.png DESTINATION ${VENTLE_INSTALL_DIR}
        RENAME Ventle.png COMPONENT desktop)
foreach(program ventle Ventle)
  set(component desktop)
  if(program STREQUAL "ventle")
    set(component cli)
  endif()
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${VENTLE_INSTALL_DIR}/${program}
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\" SYMBOLIC)"
    COMPONENT ${component})
endforeach()
include(${CMAKE_SOURCE_DIR}/cmake/ManPages.cmake)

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
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
install(FILES ${CMAKE_BINARY_DIR}/${VENTLE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT desktop)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/ventle.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME ${VENTLE_APP_ID}.png COMPONENT desktop)
foreach(size 16 32 48 64 128)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/hicolor/ventle-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VENTLE_APP_ID}.png COMPONENT desktop)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/ventle.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${VENTLE_APP_ID}.svg COMPONENT desktop)
install(FILES ${VENTLE_SCREENSHOT} DESTINATION ${CMAKE_INSTALL_DATADIR}/ventlecraft/screenshots COMPONENT desktop)

# What Debian expects beside each package's files: the copyright file and a
# changelog compressed without a time stamp.
set(changelogs)
foreach(component cli desktop)
  set(VENTLE_PACKAGE ventlecraft)
  if(component STREQUAL "cli")
    set(VENTLE_PACKAGE ventlecraft-cli)
  endif()
  set(changelog ${CMAKE_BINARY_DIR}/debian/${VENTLE_PACKAGE}/changelog.Debian)
  configure_file(${CMAKE_SOURCE_DIR}/resources/debian/changelog.in ${changelog} @ONLY)
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND gzip -9nc ${changelog} > ${changelog}.gz
    DEPENDS ${changelog})
  list(APPEND changelogs ${changelog}.gz)
  set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${VENTLE_PACKAGE})
  install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/copyright ${changelog}.gz
          DESTINATION ${doc_dir} COMPONENT ${component})
endforeach()
add_custom_target(VentleDebianChangelog ALL DEPENDS ${changelogs})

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
set(CPACK_STRIP_FILES ON)
# One package per component; the desktop's depends on the command line's
# (at the same version), whose dependencies hold no Qt.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli desktop)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_DESKTOP_DEPENDS cli)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME ventlecraft-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION web)
# Both share the summary; the command line's says what it is for.
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "The ventle command of Ventlecraft, for build machines and CI jobs without a\n\
desktop: it rewrites the e-mail addresses, mailto: links and chosen text of\n\
HTML pages and whole site folders into character references or small scripts,\n\
so that address harvesters cannot read them while a browser shows the same\n\
page, and checks pages for addresses left in plain text (with an exit status\n\
for CI). It needs no Qt and no display.")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME ventlecraft)
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# Qt finds its display back ends (X11, Wayland, offscreen) as plugins, which
# no library dependency names.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "xdg-utils, fonts-ipafont-gothic")
include(CPack)
