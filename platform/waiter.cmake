# The sleeps of worker threads (the job thread, the catalogue's refresh thread) until woken or due,
# replaceable by a waiter a test moves by hand.
tarvix_library(platform_waiter
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/waiter.cc
  PUBLIC_LIBS platform Threads::Threads)

tarvix_test(platform_waiter_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/waiter_test.cc
  LIBS platform_waiter)
