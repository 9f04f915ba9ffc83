/*
 * Tests the system process launcher by starting the helper program at PLATFORM_PEER_PATH, whose
 * first argument picks an action. The actions are: exit with a code, sleep, or write its
 * arguments, working folder, one environment variable or its open descriptors to a file. Results
 * come back through the exit status or through files in a per-test temporary folder, read with
 * Output. Every child that starts is waited for through Finish before the test ends.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/file_util.h"
#include "testing/common/temp_folder.h"

namespace platform {
namespace {

using ::testing::HasSubstr;

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    dir_ = folder_.path();
  }

  // Builds LaunchOptions in the order program, arguments, working folder, extra environment. A
  // failed launch is recorded with the launcher's error text, but null is still returned, so
  // callers ASSERT on it before use.
  std::unique_ptr<Process> Start(std::vector<std::string> args, std::string working_dir = "",
                                 std::vector<std::string> env = {}) {
    LaunchOptions o{PLATFORM_PEER_PATH, std::move(args), std::move(working_dir), std::move(env)};
    std::string error;
    auto p = launcher_.Launch(o, &error);
    EXPECT_NE(p, nullptr) << error;
    return p;
  }

  // Fails the test unless the child exits within the wait limit; the status is returned either
  // way.
  ExitStatus Finish(Process* p) {
    ExitStatus s;
    EXPECT_EQ(p->Wait(10000, &s), WaitOutcome::kExited);
    return s;
  }

  std::string Output(const std::string& name) {
    std::string text;
    EXPECT_TRUE(ReadFile(JoinPath(dir_, name), &text));
    return text;
  }

  // Refers to the launcher returned by SystemProcessLauncher(); the fixture does not own it.
  ProcessLauncher& launcher_ = SystemProcessLauncher();
  testing_common::TempFolder folder_{"tvx_process"};
  std::string dir_;
};

TEST_F(ProcessTest, ExitCodesReadBackAsSignedBytes) {
  struct Case {
    const char* arg;
    int code;
  } cases[] = {{"0", 0}, {"3", 3}, {"-1", -1}, {"-2", -2}, {"-3", -3}, {"127", 127}, {"255", -1}};
  for (const Case& c : cases) {
    auto p = Start({"exit", c.arg});
    ASSERT_NE(p, nullptr);
    ExitStatus s = Finish(p.get());
    EXPECT_EQ(s.code, c.code) << c.arg;
    // A normal exit reports no signal.
    EXPECT_EQ(s.signal, 0);
  }
}

TEST_F(ProcessTest, ArgumentsArriveExactlyWithoutAShell) {
  std::string out = JoinPath(dir_, "args");
  // The first argument after "args" is the output file and is not echoed. The rest carry spaces, a
  // shell variable, a quote, a command separator and an empty string. Each must reach the child
  // unchanged, one per line.
  std::vector<std::string> args = {"args", out, "two words", "$HOME", "a\"b", "; rm -rf /", ""};
  auto p = Start(args);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Finish(p.get()).code, 0);
  EXPECT_EQ(Output("args"), "two words\n$HOME\na\"b\n; rm -rf /\n\n");
}

TEST_F(ProcessTest, WorkingFolderAndExtraEnvironment) {
  auto p = Start({"cwd", JoinPath(dir_, "cwd")}, dir_);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Finish(p.get()).code, 0);
  char real[4096];
  // The child's report is compared with the resolved temporary folder, because the folder's path
  // may pass through links.
  ASSERT_NE(realpath(dir_.c_str(), real), nullptr);
  EXPECT_EQ(Output("cwd"), real);

  setenv("TVX_PROCESS_TEST_VAR", "parent", 1);  // replaced, not duplicated, by extra_env
  auto e = Start({"env", "TVX_PROCESS_TEST_VAR", JoinPath(dir_, "env")}, "",
                 {"TVX_PROCESS_TEST_VAR=child"});
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Finish(e.get()).code, 0);
  EXPECT_EQ(Output("env"), "child");
}

TEST_F(ProcessTest, OnlyTheStandardStreamsAreInherited) {
  int leaked = open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  ASSERT_GE(leaked, 3);
  auto p = Start({"fds", JoinPath(dir_, "fds")});
  // Closed only after the launch, so the descriptor was open in this process while the child
  // started.
  close(leaked);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Finish(p.get()).code, 0);
  EXPECT_EQ(Output("fds"), "0\n1\n2\n");
}

TEST_F(ProcessTest, StartFailuresAreReported) {
  std::string error;
  LaunchOptions missing{JoinPath(dir_, "no-such-program"), {}, "", {}};
  EXPECT_EQ(launcher_.Launch(missing, &error), nullptr);
  // The error text names the program that could not be started.
  EXPECT_THAT(error, HasSubstr("no-such-program"));
  LaunchOptions bad_dir{PLATFORM_PEER_PATH, {"exit", "0"}, JoinPath(dir_, "no-such-dir"), {}};
  // A missing working folder makes the launch itself fail, rather than the child failing later.
  EXPECT_EQ(launcher_.Launch(bad_dir, &error), nullptr);
}

TEST_F(ProcessTest, PollTerminateAndWaitAgain) {
  auto p = Start({"sleep", "60000"});
  ASSERT_NE(p, nullptr);
  ExitStatus s;
  // A zero wait only polls, and a short wait on a long sleep runs out; both report kRunning.
  EXPECT_EQ(p->Wait(0, &s), WaitOutcome::kRunning);
  EXPECT_EQ(p->Wait(20, &s), WaitOutcome::kRunning);
  EXPECT_EQ(launcher_.WaitForPid(p->pid(), 0), WaitOutcome::kRunning);
  EXPECT_TRUE(p->Terminate());
  s = Finish(p.get());
  // Terminate ends the child with SIGKILL, and a child ended by a signal reports code -1.
  EXPECT_EQ(s.signal, SIGKILL);
  EXPECT_EQ(s.code, -1);
  ExitStatus again;
  // Once the child is reaped its status is kept. Waiting again returns it at once, and Terminate
  // has nothing left to end.
  EXPECT_EQ(p->Wait(0, &again), WaitOutcome::kExited);
  EXPECT_EQ(again.signal, SIGKILL);
  EXPECT_FALSE(p->Terminate()) << "already ended";
}

TEST_F(ProcessTest, WaitEndsAsSoonAsTheChildExits) {
  auto p = Start({"sleep", "50"});
  ASSERT_NE(p, nullptr);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Finish(p.get()).code, 0);
  // Ending within 5 seconds, far below Finish's wait limit, shows that Wait returns when the child
  // exits rather than at the limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(ProcessTest, ListAndTerminateByPid) {
  auto p = Start({"sleep", "60000"});
  ASSERT_NE(p, nullptr);
  std::vector<ProcessEntry> all = launcher_.ListProcesses();
  auto it = std::find_if(all.begin(), all.end(),
                         [&](const ProcessEntry& e) { return e.pid == p->pid(); });
  ASSERT_NE(it, all.end());
  EXPECT_EQ(it->parent_pid, getpid());
  // The name is the helper's executable name, and its parent is this test process.
  EXPECT_EQ(it->name, "platform_peer");
  // Killing by pid still leaves the child for the Process object to reap, which Finish does.
  EXPECT_TRUE(launcher_.TerminatePid(p->pid()));
  ExitStatus s = Finish(p.get());
  EXPECT_EQ(s.signal, SIGKILL);
  EXPECT_EQ(launcher_.CurrentPid(), getpid());
}

TEST_F(ProcessTest, WaitForPidOnANonChild) {
  // Our own parent (the test runner) outlives this test; a pid that is free has "exited".
  EXPECT_EQ(launcher_.WaitForPid(getppid(), 10), WaitOutcome::kRunning);
  auto p = Start({"exit", "0"});
  ASSERT_NE(p, nullptr);
  pid_t gone = p->pid();
  Finish(p.get());
  p.reset();
  // After the child is reaped and its Process released, its pid is free and reads as exited. Pid 0
  // is refused as a failure.
  EXPECT_EQ(launcher_.WaitForPid(gone, 10), WaitOutcome::kExited);
  EXPECT_EQ(launcher_.WaitForPid(0, 10), WaitOutcome::kFailed);
}

}  // namespace
}  // namespace platform
