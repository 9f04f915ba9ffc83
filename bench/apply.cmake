# The applier installing a staging tree of 10,000 files beside the least any installer does with
# the same tree in one process.
if(TARGET brimsett_applier)
  tarvix_executable(brimsett_apply_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/apply_bench.cc
    LIBS brimsett_applier benchmark::benchmark)
endif()
