# The X display's error handlers of every program with windows (the hall, the applier's boxes).
find_package(PkgConfig REQUIRED)
pkg_check_modules(PLATFORM_X11 REQUIRED IMPORTED_TARGET x11)
tarvix_library(platform_x11_errors
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/x11_errors.cc
  PRIVATE_LIBS platform_end_request PkgConfig::PLATFORM_X11)
