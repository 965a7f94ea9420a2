# The man pages of ventle and Ventle, made at build time by help2man from the
# programs' own --help and --version, and installed with each program:
#   man -l build/man/ventle.1
find_program(HELP2MAN help2man)
if(NOT HELP2MAN)
  message(STATUS "help2man not found: no man pages (scripts/setup installs it)")
  return()
endif()
set(man_pages)
foreach(program ventle Ventle)
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
  set(component desktop)
  set(name "protect e-mail addresses in HTML pages, with windows")
  if(program STREQUAL "ventle")
    set(component cli)
    set(name "protect e-mail addresses in HTML pages from the command line")
  endif()
  # The usage in the C locale is the English one; the page is named after
  # the program, at the project's version.
  add_custom_command(OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 LANGUAGE= QT_QPA_PLATFORM=offscreen
            ${HELP2MAN} --no-info --no-discard-stderr --section=1 --name=${name}
            "--version-string=${program} ${PROJECT_VERSION}" --output=${page}
            $<TARGET_FILE:${program}>
    COMMAND gzip -9nf -k ${page}
    DEPENDS ${program}
    COMMENT "Making the man page of ${program}")
  list(APPEND man_pages ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endforeach()
add_custom_target(VentleManPages ALL DEPENDS ${man_pages})
