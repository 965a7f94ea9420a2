# The include rules of cmake/IncludeRules.cmake on a small tree: includes down
# the layers, of a folder's own headers and of a test's helpers pass; one up a
# layer, one to a window from ui/common or the agent, one a test makes beyond its
# mirrored folder and a folder without a rule are each reported.
#   cmake -DPROBE_DIR=<empty folder> -DVENTLE_SOURCE_DIR=<tree> -P IncludeRulesProbe.cmake
include(${VENTLE_SOURCE_DIR}/cmake/IncludeRules.cmake)
file(REMOVE_RECURSE ${PROBE_DIR})
function(probe_file path)
  list(JOIN ARGN "\n" lines)
  file(WRITE ${PROBE_DIR}/${path} "${lines}\n")
endfunction()
probe_file(engine/CharRef.h "#pragma once" "#include <string>" "#include \"engine/Random.h\"")
probe_file(core/text/Utf.cpp "#include \"core/text/Utf.h\"" "#include \"engine/CharRef.h\""
           "  #  include \"core/batch/PageFile.h\"")
probe_file(agent/FrmAgent.cpp "#include \"core/text/Utf.h\"" "#include \"ui/main/FrmMain.h\"")
probe_file(ui/common/Look.cpp "#include \"core/texts/Texts.h\"" "#include \"ui/main/FrmMain.h\"")
probe_file(tests/core/text/UtfTest.cpp "#include \"core/text/Utf.h\""
           "#include \"tests/support/CoreTestFiles.h\"" "#include \"core/batch/PageFile.h\"")
probe_file(core/newlayer/New.cpp "#include \"engine/CharRef.h\"")
ventle_check_includes(${PROBE_DIR} breaches)
set(expected
  "agent/FrmAgent.cpp: includes ui/main/, which agent/ may not"
  "core/newlayer/: no include rule for this folder (cmake/IncludeRules.cmake)"
  "core/text/Utf.cpp: includes core/batch/, which core/text/ may not"
  "tests/core/text/UtfTest.cpp: includes core/batch/, which tests/core/text/ may not"
  "ui/common/Look.cpp: includes ui/main/, which ui/common/ may not")
if(NOT breaches STREQUAL expected)
  list(JOIN breaches "\n  " got)
  list(JOIN expected "\n  " want)
  message(FATAL_ERROR "The include rules reported:\n  ${got}\nexpected:\n  ${want}")
endif()
