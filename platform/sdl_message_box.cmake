# Message boxes as windows through SDL, for programs without windows of their own (the applier),
# falling back to the console form. Their layout, buttons and icon need no SDL and are tested
# without a display.
tarvix_library(platform_message_box_layout
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/error_icon.cc
    ${CMAKE_CURRENT_LIST_DIR}/message_box_input.cc
    ${CMAKE_CURRENT_LIST_DIR}/message_box_layout.cc
  PRIVATE_LIBS platform)
tarvix_test(platform_message_box_layout_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/error_icon_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/message_box_input_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/message_box_layout_test.cc
  LIBS platform_message_box_layout)

find_package(PkgConfig REQUIRED)
pkg_check_modules(PLATFORM_SDL REQUIRED IMPORTED_TARGET sdl2 SDL2_ttf x11)

tarvix_library(platform_sdl_message_box
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/sdl_box_window.cc
    ${CMAKE_CURRENT_LIST_DIR}/sdl_message_box.cc
  PUBLIC_LIBS platform_message_box platform_message_box_layout
  PRIVATE_LIBS platform_x11_errors PkgConfig::PLATFORM_SDL)
tarvix_test(platform_sdl_message_box_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdl_message_box_test.cc
  LIBS platform_sdl_message_box)
