# Window tests: the real windows on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

file(GLOB ui_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp)
add_executable(test_ui ${ui_test_sources})
set_target_properties(test_ui PROPERTIES AUTOMOC ON)
target_link_libraries(test_ui PRIVATE VentleWindows VentleAgent VentleHtmlTree Qt6::Test GTest::gtest GTest::gmock)
target_compile_definitions(test_ui PRIVATE
  VENTLE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  VENTLE_BIN_DIR="${VENTLE_OUTPUT_DIR}"
  VENTLE_EXE="$<TARGET_FILE:Ventle>"
  VENTLE_GALLERY_DIR="${CMAKE_BINARY_DIR}/gallery")
add_dependencies(test_ui VentleShippedFiles Ventle)
gtest_discover_tests(test_ui DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT ${VENTLE_TEST_TIMEOUT} ENVIRONMENT QT_QPA_PLATFORM=offscreen
    ENVIRONMENT_MODIFICATION LC_ALL=set:C.UTF-8)
# The X11 clipboard as a desktop has it: the same test program under Xvfb.
find_program(XVFB Xvfb)
if(XVFB)
  add_test(NAME ui_x11_clipboard
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/on-xvfb $<TARGET_FILE:test_ui> --gtest_filter=*X11*)
  set_tests_properties(ui_x11_clipboard PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb;LC_ALL=C.UTF-8"
                       TIMEOUT ${VENTLE_TEST_TIMEOUT})
endif()
# Placement and focus as a desktop has them: under a window manager on Xvfb.
find_program(OPENBOX openbox)
if(XVFB AND OPENBOX)
  add_test(NAME ui_under_window_manager
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/on-xvfb ${CMAKE_CURRENT_SOURCE_DIR}/e2e/with-wm
                   $<TARGET_FILE:test_ui> --gtest_filter=*UnderWindowManager*)
  set_tests_properties(ui_under_window_manager PROPERTIES
                       ENVIRONMENT "QT_QPA_PLATFORM=xcb;LC_ALL=C.UTF-8" TIMEOUT ${VENTLE_TEST_TIMEOUT}
                       RUN_SERIAL TRUE)
endif()
# The gallery once more at a scale factor of 2 on a 1600x1000 screen.
add_test(NAME ui_gallery_scale2 COMMAND test_ui --gtest_filter=*Gallery*)
set_tests_properties(ui_gallery_scale2 PROPERTIES ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/ui/screen-1600x1000.json;QT_SCALE_FACTOR=2;LC_ALL=C.UTF-8"
  TIMEOUT ${VENTLE_TEST_TIMEOUT})
