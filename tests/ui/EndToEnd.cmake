# End-to-end checks of the desktop program: the dialog against tarnquil-convert byte for
# byte (in real windows, so under an X display like the other front-end tests), and the
# built program driven by real input events through scripts/test.sh's virtual display.
add_executable(dialog_e2e_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/UiTestMain.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/UiTestSupport.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ConverterProgram.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/DialogMatchesConverterTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PreviewAreaTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/WindowsKeepUpTest.cpp
)
target_link_libraries(dialog_e2e_tests PRIVATE testfiles tarnquil_ui convertcommand meshgen gsitestfiles
                                               GTest::gtest)
target_compile_definitions(dialog_e2e_tests PRIVATE
  TARNQUIL_CONVERT_PROGRAM="$<TARGET_FILE:tarnquil-convert>"
  TARNQUIL_SAMPLE_MESH="${PROJECT_SOURCE_DIR}/examples/sample.mem")
# A sanitizer makes every step of the program several times slower: the loop's longest gap is
# held to a looser bound there (WindowsKeepUpTest.cpp).
if(TARNQUIL_SANITIZE)
  target_compile_definitions(dialog_e2e_tests PRIVATE TARNQUIL_SANITIZED_BUILD=1)
endif()
add_dependencies(dialog_e2e_tests tarnquil-convert)
tarnquil_warnings(dialog_e2e_tests)
# The area is dragged and typed, and the glb's colours clicked, with input made in the process,
# which Wine's windows do not get without a window manager (see CMakeLists.txt): the cross build
# leaves those tests out.
set(e2e_filter "")
if(CMAKE_CROSSCOMPILING)
  set(e2e_filter TEST_FILTER "-PreviewArea.*:WindowsKeepUp.*:Colours/DialogColoursMatchConverter.*")
endif()
gtest_discover_tests(dialog_e2e_tests DISCOVERY_MODE PRE_TEST ${e2e_filter}
                     PROPERTIES LABELS gui ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" TIMEOUT 120
                                RESOURCE_LOCK tarnquil_display_focus)
# The area chosen in the preview, and the windows kept live while the worker works, again under
# openbox (see CMakeLists.txt).
if(NOT CMAKE_CROSSCOMPILING)
  set_property(TARGET dialog_e2e_tests PROPERTY CROSSCOMPILING_EMULATOR
                                                ${TARNQUIL_WINDOW_MANAGER_WRAPPER})
  gtest_discover_tests(dialog_e2e_tests DISCOVERY_MODE PRE_TEST TEST_PREFIX "Openbox."
                       TEST_FILTER "PreviewArea.*:WindowsKeepUp.*"
                       PROPERTIES LABELS gui ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" TIMEOUT 120
                                  RESOURCE_LOCK tarnquil_display_focus)
  set_property(TARGET dialog_e2e_tests PROPERTY CROSSCOMPILING_EMULATOR "")
endif()

# The built program under real keyboard events. One display, one keyboard focus: these take
# the same lock as the window tests. A cross build runs the Windows program through the
# emulator (Wine); the scenarios that type into GTK's own choosers and help viewer are the
# native build's.
set(scenarios escape return close smoke)
set(environment "ASAN_OPTIONS=detect_leaks=0"
                "TARNQUIL_E2E_DESKTOP_ENTRY=${PROJECT_SOURCE_DIR}/res/tarnquil.desktop"
                "TARNQUIL_E2E_FAILURE_DIR=${CMAKE_CURRENT_BINARY_DIR}"
                "TARNQUIL_E2E_PICTURE=${CMAKE_CURRENT_BINARY_DIR}/tarnquil-dialog.png")
if(CMAKE_CROSSCOMPILING)
  list(APPEND environment "TARNQUIL_E2E_LAUNCHER=${CMAKE_CROSSCOMPILING_EMULATOR}")
else()
  list(APPEND scenarios convert dem open settings help helpclose sliderkeys saveover)
endif()
foreach(scenario IN LISTS scenarios)
  if(scenario STREQUAL "convert")
    set(name DesktopProgram.ConvertsByKeyboardAndExits)
  elseif(scenario STREQUAL "dem")
    set(name DesktopProgram.OpensADemZipThroughTheChooser)
  elseif(scenario STREQUAL "open")
    set(name DesktopProgram.OpensTheFilesItIsGivenJoined)
  elseif(scenario STREQUAL "settings")
    set(name DesktopProgram.SettingsByKeyboardReachTheFile)
  elseif(scenario STREQUAL "escape")
    set(name DesktopProgram.EscapeEndsWithStatusZero)
  elseif(scenario STREQUAL "smoke")
    set(name DesktopProgram.ShowsItsCaptionAndKeepsAPicture)
  elseif(scenario STREQUAL "return")
    set(name DesktopProgram.ReturnOnExitButtonKeepsRunning)
  elseif(scenario STREQUAL "close")
    set(name DesktopProgram.CloseRequestEndsWithStatusZero)
  elseif(scenario STREQUAL "help")
    set(name DesktopProgram.HelpOpensBesideInJapaneseAndEscapeStillEnds)
  elseif(scenario STREQUAL "helpclose")
    set(name DesktopProgram.ClosingTheHelpKeepsTheDialog)
  elseif(scenario STREQUAL "saveover")
    set(name DesktopProgram.RefusesToSaveOverTheInputWithAMessage)
  else()
    set(name DesktopProgram.HomeAndEndMoveTheDrawnThumb)
  endif()
  add_test(NAME ${name}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/end_to_end.sh ${scenario} $<TARGET_FILE:tarnquil>
                   $<TARGET_FILE:tarnquil-genmesh> $<TARGET_FILE:tarnquil-convert>
                   ${PROJECT_SOURCE_DIR}/tests/gsi/data/FG-GML-5238-74-00-DEM5A-head.xml)
  set_tests_properties(${name} PROPERTIES
                       LABELS gui
                       TIMEOUT 90
                       ENVIRONMENT "${environment}"
                       RESOURCE_LOCK tarnquil_display_focus)
  # The help's scenarios and the message box once more under a window manager, which decides
  # focus and stacking.
  if(scenario MATCHES "^help|^saveover")
    add_test(NAME Openbox.${name}
             COMMAND ${TARNQUIL_WINDOW_MANAGER_WRAPPER} ${CMAKE_CURRENT_SOURCE_DIR}/end_to_end.sh
                     ${scenario} $<TARGET_FILE:tarnquil> $<TARGET_FILE:tarnquil-genmesh>
                     $<TARGET_FILE:tarnquil-convert>)
    set_tests_properties(Openbox.${name} PROPERTIES
                         LABELS gui
                         TIMEOUT 90
                         ENVIRONMENT "${environment}"
                         RESOURCE_LOCK tarnquil_display_focus)
  endif()
endforeach()
