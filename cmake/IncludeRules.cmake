# Which folder's sources may include which other folders' headers. Each rule
# names a folder and the folders just below it that it uses; what those may
# include is allowed as well, and a folder always includes its own headers.
# The layers of cmake/Layers.cmake read the same way from the bottom up. A test
# folder tests/<folder> mirrors <folder> and may include what it may, and the
# test helpers.
#
# Run as a script, it checks every .cpp and .h under the rules' top folders of
# ROOT and fails naming each include that breaks a rule, and each folder that
# has no rule:
#   cmake -DROOT=<source tree> -P cmake/IncludeRules.cmake
cmake_policy(VERSION 3.25)
set(VENTLE_INCLUDE_RULES
  "engine:"
  "core/text: engine"
  "core/desktop: core/text"
  "core/settings: core/text"
  "core/texts: core/settings core/desktop"
  "core/ocr: core/texts"
  "core/batch: core/ocr"
  "core/startup: core/batch"
  "core/agent: core/ocr"
  "ui/common: core/startup"
  # The windows open one another: one layer in five folders.
  "ui/main: ui/common ui/mailtag ui/riskcheck ui/filetools ui/dialogs"
  "ui/mailtag: ui/common ui/main ui/riskcheck ui/filetools ui/dialogs"
  "ui/riskcheck: ui/common ui/main ui/mailtag ui/filetools ui/dialogs"
  "ui/filetools: ui/common ui/main ui/mailtag ui/riskcheck ui/dialogs"
  "ui/dialogs: ui/common ui/main ui/mailtag ui/riskcheck ui/filetools"
  "agent: ui/common core/agent"
  "app: agent ui/main core/startup"
  "bench: ui/main core/startup"
  "fuzz: core/startup tests/support tests/core/batch"
  "resources/mailtag:"
  "tests/support: core/settings core/desktop tests/engine"
  "tests/engine: engine tests/support"
  "tests/ui: agent ui/main tests/support"
  "tests/layers:"
  "tests/e2e:")
set(VENTLE_TEST_HELPERS tests/support tests/engine)

# The rule's folders of <folder>, or "none" when it has none.
function(ventle_include_rule folder out)
  set(${out} none PARENT_SCOPE)
  foreach(rule ${VENTLE_INCLUDE_RULES})
    string(REGEX MATCH "^([^:]+):(.*)$" _ "${rule}")
    if(CMAKE_MATCH_1 STREQUAL folder)
      string(STRIP "${CMAKE_MATCH_2}" uses)
      separate_arguments(uses UNIX_COMMAND "${uses}")
      set(${out} "${uses}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Every folder <folder> may include, itself included; "none" when no rule
# covers it.
function(ventle_allowed_includes folder out)
  ventle_include_rule(${folder} uses)
  set(reached ${folder})
  if(uses STREQUAL "none")
    string(REGEX MATCH "^tests/(.+)$" _ "${folder}")
    if(NOT CMAKE_MATCH_1)
      set(${out} none PARENT_SCOPE)
      return()
    endif()
    ventle_include_rule(${CMAKE_MATCH_1} mirrored)
    if(mirrored STREQUAL "none")
      set(${out} none PARENT_SCOPE)
      return()
    endif()
    set(uses ${CMAKE_MATCH_1} ${VENTLE_TEST_HELPERS})
  endif()
  set(pending ${uses})
  while(pending)
    list(POP_FRONT pending next)
    if(next IN_LIST reached)
      continue()
    endif()
    list(APPEND reached ${next})
    ventle_include_rule(${next} more)
    if(NOT more STREQUAL "none")
      list(APPEND pending ${more})
    endif()
  endwhile()
  set(${out} "${reached}" PARENT_SCOPE)
endfunction()

# The breaches of the rules in the tree at <root>, one line each.
function(ventle_check_includes root out)
  set(tops)
  foreach(rule ${VENTLE_INCLUDE_RULES})
    string(REGEX MATCH "^[^/:]+" top "${rule}")
    list(APPEND tops ${top})
  endforeach()
  list(REMOVE_DUPLICATES tops)
  set(globs)
  foreach(top ${tops})
    list(APPEND globs ${root}/${top}/*.cpp ${root}/${top}/*.h)
  endforeach()
  file(GLOB_RECURSE files RELATIVE ${root} ${globs})
  list(SORT files)
  set(breaches)
  set(checked_folder "")
  foreach(file ${files})
    get_filename_component(folder ${file} DIRECTORY)
    if(NOT folder STREQUAL checked_folder)
      set(checked_folder ${folder})
      ventle_allowed_includes(${folder} allowed)
      if(allowed STREQUAL "none")
        list(APPEND breaches "${folder}/: no include rule for this folder (cmake/IncludeRules.cmake)")
      endif()
    endif()
    if(allowed STREQUAL "none")
      continue()
    endif()
    file(STRINGS ${root}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/[^\"/]+\"")
    foreach(line ${includes})
      string(REGEX MATCH "\"(.+)/[^/]+\"" _ "${line}")
      if(NOT CMAKE_MATCH_1 IN_LIST allowed)
        list(APPEND breaches "${file}: includes ${CMAKE_MATCH_1}/, which ${folder}/ may not")
      endif()
    endforeach()
  endforeach()
  set(${out} "${breaches}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT ROOT)
    message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P IncludeRules.cmake")
  endif()
  ventle_check_includes(${ROOT} breaches)
  if(breaches)
    list(JOIN breaches "\n" report)
    message(FATAL_ERROR "Includes that break the layers:\n${report}")
  endif()
endif()
