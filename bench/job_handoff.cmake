# A gate frame from the network thread to its handler on the job thread, beside a plain
# condition-variable hand-off between two threads.
tarvix_executable(job_handoff_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/job_handoff_bench.cc
  LIBS gateclient_net gateclient_job platform_net benchmark::benchmark Threads::Threads)
