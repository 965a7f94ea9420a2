# cmake -DVENTLE_SOURCE_DIR=... -DPROBE_DIR=... -DCMAKE_CXX_COMPILER=... -P RunProbe.cmake
# Builds the probe of this folder with the layer check on: a layer that links
# its lower layer must link, a call up a layer must fail to link.
file(REMOVE_RECURSE ${PROBE_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${PROBE_DIR}
          -DVENTLE_SOURCE_DIR=${VENTLE_SOURCE_DIR} -DVENTLE_LAYER_CHECK=ON
          -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result)
  message(FATAL_ERROR "the probe does not configure:\n${output}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${PROBE_DIR} --target Upper
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result)
  message(FATAL_ERROR "a layer linking its lower layer does not link:\n${output}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${PROBE_DIR} --target UpwardCall
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result)
  message(FATAL_ERROR "a call up a layer linked")
endif()
if(NOT output MATCHES "undefined reference to `UpperValue")
  message(FATAL_ERROR "the upward call failed for another reason:\n${output}")
endif()
