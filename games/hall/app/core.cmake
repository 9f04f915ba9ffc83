# What every hall window shares: the narrow gate interface, the account record and the lobby's
# web links.
tarvix_library(hall_app_core
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/lobby_links.cc
    ${CMAKE_CURRENT_LIST_DIR}/window_thread.cc
  PUBLIC_LIBS gateclient_protocol gateclient_plan_list gateclient_config gateclient_handover
              gateclient_log platform_web_link)

tarvix_test(hall_app_core_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/lobby_links_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/testing/recording_hall_gate_test.cc
  LIBS hall_app_core update_server_fixture)

# The user's own sign-ups.
tarvix_library(hall_my_match
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/my_match.cc
  PUBLIC_LIBS gateclient_command gateclient_job)

tarvix_test(hall_my_match_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/my_match_test.cc
  LIBS hall_my_match)

# Opening the lobby's web pages, and telling the user when one cannot be opened.
tarvix_library(hall_web_link_watch
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_link_watch.cc
  PUBLIC_LIBS platform_web_link platform_process skinui
  PRIVATE_LIBS hall_ui)

tarvix_test(hall_web_link_watch_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_link_watch_test.cc
  LIBS hall_web_link_watch hall_ui testing_common)
target_compile_definitions(hall_web_link_watch_test PRIVATE
                           HALL_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
tarvix_test(hall_web_link_watch_process_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_link_watch_process_test.cc
  LIBS hall_web_link_watch hall_ui
  LABEL integration)
target_compile_definitions(hall_web_link_watch_process_test PRIVATE
                           HALL_PROGRAM_FOLDER="${CMAKE_BINARY_DIR}/bin")
