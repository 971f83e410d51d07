list(APPEND GUI_TEST_SOURCES app/MainFrameTest.cpp)
list(APPEND CORE_TEST_SOURCES app/DispatcherTest.cpp)
list(APPEND CORE_TEST_SOURCES app/ProcessingMapTest.cpp)
set_source_files_properties(app/ProcessingMapTest.cpp PROPERTIES
  COMPILE_DEFINITIONS DRAVELTON_DOCS_DIR="${DV_DOCS_FROM_TESTS}")
list(APPEND CORE_TEST_SOURCES app/AppSettingsTest.cpp)
list(APPEND CORE_TEST_SOURCES app/ShellCommandsTest.cpp)
list(APPEND GUI_TEST_SOURCES app/MainViewTest.cpp)
list(APPEND CORE_TEST_SOURCES app/ShellSettingsTest.cpp)
list(APPEND CORE_TEST_SOURCES app/CharCountTest.cpp)
list(APPEND CORE_TEST_SOURCES app/ShellGeometryTest.cpp)
list(APPEND GUI_TEST_SOURCES app/ShellDialogsGuiTest.cpp)
list(APPEND CORE_TEST_SOURCES app/FrameCommandsTest.cpp)
list(APPEND GUI_TEST_SOURCES app/EscapedExceptionGuiTest.cpp)
list(APPEND GUI_TEST_SOURCES app/AllWindowsGuiTest.cpp)
list(APPEND GUI_TEST_SOURCES app/TextKeysGuiTest.cpp)
list(APPEND GUI_TEST_SOURCES app/WorkFileRemovalGuiTest.cpp)
list(APPEND GUI_TEST_SOURCES app/AnsweringGuiTest.cpp)
list(APPEND GUI_TEST_SOURCES app/CommandGateGuiTest.cpp)
set_source_files_properties(app/AllWindowsGuiTest.cpp PROPERTIES
  COMPILE_DEFINITIONS SCREEN_SHOT_DIR="${DV_BUILD_FROM_TESTS}")
list(APPEND GUI_TEST_SOURCES app/ProcessingWiringGuiTest.cpp)
list(APPEND GUI_TEST_SOURCES app/EveryProcessingGuiTest.cpp)
set_source_files_properties(app/EveryProcessingGuiTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "DRAVELTON_SRC_DIR=\"${DV_SRC_FROM_TESTS}\";DRAVELTON_RES_DIR=\"${DV_RES_FROM_TESTS}\"")
set_source_files_properties(app/ProcessingWiringGuiTest.cpp PROPERTIES
  COMPILE_DEFINITIONS DRAVELTON_SRC_DIR="${DV_SRC_FROM_TESTS}")
if(DRAVELTON_GUI)
  # A file opened at the start (named on the command line, or the most recent file)
  # asks its questions above the main window, on a screen of its own with a window
  # manager, and the grid shows the data afterwards; the pictures go to the build
  # folder (command-line-*.png, recent-file-*.png).
  add_test(NAME start_questions
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/start-questions.sh $<TARGET_FILE:dravelton> ${CMAKE_BINARY_DIR})
  set_tests_properties(start_questions PROPERTIES LABELS gui SKIP_RETURN_CODE 77 TIMEOUT 3600)
  # A ribbon panel folded for want of room: its popup closes once a command is chosen
  # in it, on Escape, on a click elsewhere and when the window changes size, and the
  # panel shows its buttons once the window has room; a notice shown as a processing's
  # dialog opens stands over that dialog. The pictures go to the build folder
  # (ribbon-popup-*.png).
  add_test(NAME ribbon_popup
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/ribbon-popup.sh $<TARGET_FILE:dravelton> ${CMAKE_BINARY_DIR})
  set_tests_properties(ribbon_popup PROPERTIES LABELS gui SKIP_RETURN_CODE 77 TIMEOUT 3600)
  # On an 800 x 600 screen every folded panel's popup lies within the screen, its buttons'
  # names whole (small-screen-*.png in the build folder).
  add_test(NAME small_screen
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/small-screen.sh $<TARGET_FILE:dravelton> ${CMAKE_BINARY_DIR})
  set_tests_properties(small_screen PROPERTIES LABELS gui SKIP_RETURN_CODE 77 TIMEOUT 3600)
  # The home page is a function of the window's width alone: after a folded panel's popup
  # and after the string-count window, each width shows the page of a fresh start there
  # (home-page-*.png in the build folder: the fresh start above, the page below).
  add_test(NAME home_page
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/home-page.sh $<TARGET_FILE:dravelton> ${CMAKE_BINARY_DIR})
  set_tests_properties(home_page PROPERTIES LABELS gui SKIP_RETURN_CODE 77 TIMEOUT 3600)
  # The status bar at the least size: a search that finds nothing shows 「該当なし」 and
  # leaves the bar one line with its panes drawn (status-bar-*.png).
  add_test(NAME status_bar
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/status-bar.sh $<TARGET_FILE:dravelton> ${CMAKE_BINARY_DIR})
  set_tests_properties(status_bar PROPERTIES LABELS gui SKIP_RETURN_CODE 77 TIMEOUT 3600)
  # The program killed (SIGKILL) the moment a dialog has closed keeps the dialog's
  # choice and the recent file in its settings file (settings-after-kill-*.png).
  add_test(NAME settings_after_kill
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/settings-after-kill.sh $<TARGET_FILE:dravelton> ${CMAKE_BINARY_DIR})
  set_tests_properties(settings_after_kill PROPERTIES LABELS gui SKIP_RETURN_CODE 77 TIMEOUT 3600)
  # A file whose name is CP932 bytes opens from the command line and again from the
  # recent list of the settings file it left; a home folder without room for settings
  # gets the program's one message (names-at-start-*.png).
  add_test(NAME names_at_start
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/names-at-start.sh $<TARGET_FILE:dravelton> ${CMAKE_BINARY_DIR})
  set_tests_properties(names_at_start PROPERTIES LABELS gui SKIP_RETURN_CODE 77 TIMEOUT 3600)
  # The main window opens again where it was left, and inside the screen when the place
  # saved is beyond it (window-placement-*.png).
  add_test(NAME window_placement
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/window-placement.sh $<TARGET_FILE:dravelton> ${CMAKE_BINARY_DIR})
  set_tests_properties(window_placement PROPERTIES LABELS gui SKIP_RETURN_CODE 77 TIMEOUT 3600)
  # Settings that cannot be saved at the close (a read-only file, another process holding
  # their lock): the program's message after the main window, status 0, the file kept
  # (settings-not-saved-*.png).
  add_test(NAME settings_not_saved
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/settings-not-saved.sh $<TARGET_FILE:dravelton> ${CMAKE_BINARY_DIR})
  set_tests_properties(settings_not_saved PROPERTIES LABELS gui SKIP_RETURN_CODE 77 TIMEOUT 3600)
  # Files and folders handed to the desktop (ヘルプ, 保存場所表示, 最近使ったファイルの管理,
  # Excelに出力): the program's message where no application is registered, none where
  # one is (desktop-open-*.png).
  add_test(NAME desktop_open
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/desktop-open.sh $<TARGET_FILE:dravelton> ${CMAKE_BINARY_DIR})
  set_tests_properties(desktop_open PROPERTIES LABELS gui SKIP_RETURN_CODE 77 TIMEOUT 3600)
  # A second start on the work folder of a running program: its message stands above
  # every window of the program and the second start ends once it is answered
  # (second-start-*.png).
  add_test(NAME second_start
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/second-start.sh $<TARGET_FILE:dravelton> ${CMAKE_BINARY_DIR})
  set_tests_properties(second_start PROPERTIES LABELS gui SKIP_RETURN_CODE 77 TIMEOUT 3600)
  # Excelに出力 in the system's desktop: the application its database names for workbooks
  # (the office suite the set-up installs, or another the machine has) shows the workbook
  # in a window of its own (suite-shows-workbook.png).
  add_test(NAME suite_shows_workbook
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/suite-shows-workbook.sh $<TARGET_FILE:dravelton>
                   ${CMAKE_BINARY_DIR})
  set_tests_properties(suite_shows_workbook PROPERTIES LABELS gui SKIP_RETURN_CODE 77 TIMEOUT 3600)
endif()
