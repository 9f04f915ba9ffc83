# Message boxes as windows through SDL, for programs without windows of their own (the applier),
# falling back to the console form.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PLATFORM_SDL REQUIRED IMPORTED_TARGET sdl2)

tarvix_library(platform_sdl_message_box
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdl_message_box.cc
  PUBLIC_LIBS platform_message_box
  PRIVATE_LIBS PkgConfig::PLATFORM_SDL)
tarvix_test(platform_sdl_message_box_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdl_message_box_test.cc
  LIBS platform_sdl_message_box)
