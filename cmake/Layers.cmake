# Each layer of the program is one library that links only the layers below
# it. With VENTLE_LAYER_CHECK the layers are shared libraries linked with
# --no-undefined, so a call that points up a layer fails to link.
option(VENTLE_LAYER_CHECK "Build the layers as shared libraries that must link on their own" OFF)
if(VENTLE_LAYER_CHECK)
  set(BUILD_SHARED_LIBS ON)
  add_link_options(LINKER:--no-undefined)
  # Installed, the libraries lie beside the programs (cmake/Install.cmake).
  set(CMAKE_INSTALL_RPATH "$ORIGIN")
  # A shared library's own functions may otherwise be replaced by another
  # library's at load time, so the compiler would neither inline them nor
  # call them directly: the engine's inner loops would go through the PLT.
  # Thread-local data is reached as in a program, not through
  # __tls_get_addr: the layers are linked, never opened at run time.
  add_compile_options(-fno-semantic-interposition -ftls-model=initial-exec)
  # The compiler's option leaves out functions defined in headers (templates,
  # inline functions): each library calls its own copy through the PLT, and
  # the loader looks each of them up at start. Bound within the library at
  # link time, they are called directly, as in a program.
  add_link_options(LINKER:-Bsymbolic-functions)
endif()

# ventle_layer(<target> SOURCES <globs...> [LINKS <targets...>])
function(ventle_layer target)
  cmake_parse_arguments(LAYER "" "" "SOURCES;LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${LAYER_SOURCES})
  add_library(${target} ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${LAYER_LINKS})
  set_property(GLOBAL APPEND PROPERTY VENTLE_LAYERS ${target})
endfunction()
