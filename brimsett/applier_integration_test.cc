// Runs of the real applier as a second process over temporary trees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "brimsett/applier_messages.h"
#include "brimsett/test_tree.h"
#include "platform/command_line.h"
#include "platform/file_move.h"
#include "platform/file_util.h"
#include "platform/pending_deletions.h"
#include "platform/process.h"
#include "testing/common/wait_until.h"

namespace brimsett {
namespace {

// Bounds each wait for a run, including the second wait after Terminate.
constexpr uint32_t kRunLimitMs = 60'000;

class ApplierProcessTest : public ::testing::Test {
 protected:
  // D is the destination and S the staging folder inside it, as passed by /d: and /s:.
  std::string D() const { return tree_.Path("hall"); }
  std::string S() const { return tree_.Path("hall/cache/Tarvix"); }

  // An empty installed vector writes no installed list and leaves any earlier one in place, while
  // the new list always replaces the staged one.
  void Lists(const std::vector<std::string>& installed, const std::vector<std::string>& fresh) {
    if (!installed.empty())
      tree_.Write("hall/updateTarvix.cl", CheckListXml(installed));
    tree_.Write("hall/cache/Tarvix/updateTarvix.cl.cache", CheckListXml(fresh));
  }

  // A copy of `program` in its own folder of the tree, so that its record of pending deletions
  // (kept beside the program) belongs to this test.
  std::string OwnCopy(const std::string& program) {
    const std::string copy = tree_.Path("prog/brimsett");
    EXPECT_TRUE(platform::MakeDirectories(tree_.Path("prog")));
    EXPECT_EQ(platform::CopyFileKeepingTime(program, copy), 0);
    return copy;
  }

  // Runs `program` with `args` and `input` on its standard input, with no display, so that its
  // boxes take the console form whatever this run's own environment names; returns its exit code.
  int RunProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::string& input = "", std::vector<std::string> env = {}) {
    env.push_back("DISPLAY=");
    env.push_back("WAYLAND_DISPLAY=");
    // The input goes through a file that is made this process's standard input only while
    // launching, so the child inherits it. The saved copy restores the original before the wait.
    tree_.Write("stdin", input);
    const int in = open(tree_.Path("stdin").c_str(), O_RDONLY | O_CLOEXEC);
    const int saved = dup(0);
    dup2(in, 0);
    platform::LaunchOptions options;
    options.program = program;
    options.args = args;
    options.working_dir = tree_.root();  // where the resume record lies
    options.extra_env = std::move(env);
    std::string error;
    std::unique_ptr<platform::Process> process =
        platform::SystemProcessLauncher().Launch(options, &error);
    dup2(saved, 0);
    close(saved);
    close(in);
    // 1000 matches no code the tests expect, so their own check fails along with this one.
    if (process == nullptr) {
      ADD_FAILURE() << error;
      return 1000;
    }
    platform::ExitStatus status;
    // A run past the limit is ended and waited for again, so the test does not leave it running;
    // its status then comes from the second wait.
    if (process->Wait(kRunLimitMs, &status) != platform::WaitOutcome::kExited) {
      process->Terminate();
      process->Wait(kRunLimitMs, &status);
      ADD_FAILURE() << program << " did not end";
    }
    // A run ended by a signal fails here even when its code matches.
    EXPECT_EQ(status.signal, 0);
    return status.code;
  }

  // The three switches every run needs, followed by any extra ones.
  std::vector<std::string> Switches(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"/d:" + D(), "/s:" + S(), "/n:Tarvix"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  // Waits for a file that another process writes.
  bool AwaitFile(const std::string& relative) {
    // Polls for up to 20 seconds, since a started program writes its file after the applier may
    // already have returned.
    return testing_common::WaitUntil([&] { return tree_.Exists(relative); },
                                     std::chrono::seconds(20));
  }

  TestTree tree_;
};

TEST_F(ApplierProcessTest, InstallsIntoMissingFoldersAndRemovesObsoleteFiles) {
  tree_.Write("hall/obsolete.dll", "old");
  tree_.Write("hall/keep.bin", "old");
  tree_.Write("updatecl.txt", "resume");
  // The old list names obsolete.dll and the new one does not, so that file is removed. The new
  // path sub\\new\\a.dll maps to sub/new/a.dll, whose folders do not exist yet. updatecl.txt lies
  // in the working folder, where the resume record is kept.
  Lists({"obsolete.dll", "keep.bin"}, {"keep.bin", "sub\\new\\a.dll"});
  tree_.Write("hall/cache/Tarvix/keep.bin.cache", "new keep");
  tree_.Write("hall/cache/Tarvix/sub/new/a.dll.cache", "new a");

  EXPECT_EQ(RunProgram(BRIMSETT_PATH, Switches()), kExitDone);

  EXPECT_EQ(tree_.FilesBelow("hall"),
            (std::vector<std::string>{"keep.bin", "sub/new/a.dll", "updateTarvix.cl"}));
  EXPECT_EQ(tree_.Read("hall/keep.bin"), "new keep");
  EXPECT_EQ(tree_.Read("hall/sub/new/a.dll"), "new a");
  // A successful run removes both the staging folder and the resume record.
  EXPECT_FALSE(tree_.Exists("hall/cache/Tarvix"));
  EXPECT_FALSE(tree_.Exists("updatecl.txt"));
}

TEST_F(ApplierProcessTest, HallParameterTextWithBlanksThroughTheSplitter) {
  // The hall passes one text, every value between runs of three quotes.
  const std::string dir = tree_.Path("my hall");
  const std::string cache = dir + "/cache/Tarvix";
  tree_.Write("my hall/cache/Tarvix/updateTarvix.cl.cache", CheckListXml({"a b.bin"}));
  tree_.Write("my hall/cache/Tarvix/a b.bin.cache", "A");
  // Each value sits between three quotes, so the splitter keeps the blank in "my hall" and in "a
  // b.bin" inside one argument.
  const std::string q = "\"\"\"";
  const std::string text =
      "/d:" + q + dir + q + " /s:" + q + cache + q + " /n:" + q + "Tarvix" + q + " /quiet";

  EXPECT_EQ(RunProgram(BRIMSETT_PATH, platform::SplitCommandLine(text)), kExitDone);

  EXPECT_EQ(tree_.Read("my hall/a b.bin"), "A");
  EXPECT_EQ(tree_.Read("my hall/updateTarvix.cl"), CheckListXml({"a b.bin"}));
  EXPECT_FALSE(tree_.Exists("my hall/cache/Tarvix"));
}

TEST_F(ApplierProcessTest, FailuresReadBackAsSignedCodes) {
  tree_.Write("hall/cache/Tarvix/a.bin.cache", "A");
  // The first two runs miss switches: the first has only /d:, and the second has no /n: and writes
  // /D: in upper case.
  EXPECT_EQ(RunProgram(BRIMSETT_PATH, {"/d:" + D()}), kExitBadArguments);
  EXPECT_EQ(RunProgram(BRIMSETT_PATH, {"/D:" + D(), "/s:" + S(), "/quiet"}), kExitBadArguments);
  // No new list in the staging folder.
  EXPECT_EQ(RunProgram(BRIMSETT_PATH, Switches({"/quiet"})), kExitFailed);
  // A failed run leaves the staging folder as it was.
  EXPECT_TRUE(tree_.Exists("hall/cache/Tarvix/a.bin.cache"));
}

TEST_F(ApplierProcessTest, FileInUseIsRenamedAsideAndRemovedByTheNextRun) {
  // This build takes BRIMSETT_IN_USE as the path of a file to treat as in use. Running its own
  // copy keeps the pending-deletions record under prog.
  const std::string applier = OwnCopy(BRIMSETT_IN_USE_PATH);
  tree_.Write("hall/old.dll", "in use");
  Lists({"old.dll"}, {"a.bin"});
  tree_.Write("hall/cache/Tarvix/a.bin.cache", "A");

  EXPECT_EQ(RunProgram(applier, Switches(), "", {"BRIMSETT_IN_USE=" + D() + "/old.dll"}),
            kExitRestartPending);
  EXPECT_FALSE(tree_.Exists("hall/old.dll"));
  // The in-use file is renamed aside with .del0, and its new name is recorded for later removal.
  EXPECT_EQ(tree_.Read("hall/old.dll.del0"), "in use");
  EXPECT_EQ(platform::PendingDeletions(tree_.Path("prog/pending-deletions")).Paths(),
            std::vector<std::string>{D() + "/old.dll.del0"});

  // The next run (the file is free now) removes it first.
  Lists({}, {"a.bin"});
  EXPECT_EQ(RunProgram(applier, Switches()), kExitDone);
  EXPECT_FALSE(tree_.Exists("hall/old.dll.del0"));
  EXPECT_FALSE(tree_.Exists("prog/pending-deletions"));
}

TEST_F(ApplierProcessTest, QuestionAboutAFileThatCannotBeReplaced) {
  const std::string applier = OwnCopy(BRIMSETT_IN_USE_PATH);
  struct Case {
    const char* answer;
    int code;
    bool list_installed;
  };
  // The answer on standard input replies to the console question about b.bin, which
  // BRIMSETT_PINNED keeps from being replaced.
  const Case cases[] = {{"n\n", kExitFailed, false}, {"y\n", kExitDone, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    tree_.Write("hall/b.bin", "old b");
    Lists({"b.bin"}, {"a.bin", "b.bin"});
    tree_.Write("hall/cache/Tarvix/a.bin.cache", "A");
    tree_.Write("hall/cache/Tarvix/b.bin.cache", "B");
    EXPECT_EQ(
        RunProgram(applier, Switches({"/quiet"}), c.answer, {"BRIMSETT_PINNED=" + D() + "/b.bin"}),
        c.code);
    // Either answer leaves b.bin old and installs a.bin.
    EXPECT_EQ(tree_.Read("hall/b.bin"), "old b");
    EXPECT_EQ(tree_.Read("hall/a.bin"), "A");
    if (c.code == kExitFailed) {
      // Stopped: the old list stays, so was the staging folder.
      EXPECT_EQ(tree_.Read("hall/updateTarvix.cl"), CheckListXml({"b.bin"}));
      EXPECT_TRUE(tree_.Exists("hall/cache/Tarvix/b.bin.cache"));
    } else {
      // Accepted as incomplete: no installed list, so the next check updates again.
      EXPECT_FALSE(tree_.Exists("hall/updateTarvix.cl"));
      EXPECT_FALSE(tree_.Exists("hall/cache/Tarvix"));
    }
  }
}

TEST_F(ApplierProcessTest, StartsTheCallerWithItsArguments) {
  Lists({}, {"a.bin"});
  tree_.Write("hall/cache/Tarvix/a.bin.cache", "A");
  const std::string out = tree_.Path("started.txt");
  // The helper records whether its marker exists and then each argument; the quoted "two three"
  // must arrive as one argument.
  const std::string command = std::string(BRIMSETT_HELPER_PATH) + " record " + out + " " +
                              tree_.Path("no-marker") + " one \"two three\"";

  EXPECT_EQ(RunProgram(BRIMSETT_PATH, Switches({"/l:" + command})), kExitDone);

  ASSERT_TRUE(AwaitFile("started.txt"));
  EXPECT_EQ(tree_.Read("started.txt"), "marker=absent\none\ntwo three\n");
}

TEST_F(ApplierProcessTest, WaitsForAParentThatExitsLater) {
  Lists({}, {"a.bin"});
  tree_.Write("hall/cache/Tarvix/a.bin.cache", "A");
  const std::string marker = tree_.Path("parent-ended");
  const std::string out = tree_.Path("started.txt");
  const std::string command = std::string(BRIMSETT_HELPER_PATH) + " record " + out + " " + marker;
  // The helper's parent mode starts the applier with the rest of these arguments, lingers for
  // 1500, writes marker and exits.
  std::vector<std::string> args = {"parent", marker, "1500", BRIMSETT_PATH};
  for (const std::string& s : Switches({"/l:" + command, "/waitparentexit"}))
    args.push_back(s);

  // The parent starts the applier, lingers, writes its marker and quits.
  EXPECT_EQ(RunProgram(BRIMSETT_HELPER_PATH, args), 0);

  ASSERT_TRUE(AwaitFile("started.txt"));
  // marker=present shows the command was started only after the parent had written its marker.
  EXPECT_EQ(tree_.Read("started.txt"), "marker=present\n");
  EXPECT_EQ(tree_.Read("hall/a.bin"), "A");
}

TEST_F(ApplierProcessTest, HostileListsLeaveEverythingOutsideAlone) {
  tree_.Write("outside/victim", "keep me");
  tree_.Write("outside/folder/victim", "keep me too");
  tree_.Write("hall/placeholder", "");
  tree_.Link(tree_.Path("outside/folder"), "hall/link");
  // The installed list names files outside D in every form: parent steps with either slash, an
  // absolute path, a path through a link and a drive-relative name. Removing these as obsolete
  // would hit the outside files, and the staging folder also holds files under the link.
  Lists({"../outside/victim", "..\\outside\\victim", tree_.Path("outside/victim"), "link/victim",
         "C:victim"},
        {"a.bin"});
  tree_.Write("hall/cache/Tarvix/a.bin.cache", "A");
  tree_.Write("hall/cache/Tarvix/link/evil.cache", "evil");
  tree_.Write("hall/cache/Tarvix/link/victim.cache", "overwritten");

  EXPECT_EQ(RunProgram(BRIMSETT_PATH, Switches({"/quiet"})), kExitDone);
  // A name part that would leave the folders is refused outright.
  EXPECT_EQ(RunProgram(BRIMSETT_PATH, {"/d:" + D(), "/s:" + S(), "/n:/../../outside/x"}),
            kExitBadArguments);

  // Nothing outside D has changed, a.bin is installed, and no installed list is written.
  EXPECT_EQ(tree_.FilesBelow("outside"), (std::vector<std::string>{"folder/victim", "victim"}));
  EXPECT_EQ(tree_.Read("outside/victim"), "keep me");
  EXPECT_EQ(tree_.Read("outside/folder/victim"), "keep me too");
  EXPECT_EQ(tree_.Read("hall/a.bin"), "A");
  EXPECT_FALSE(tree_.Exists("hall/updateTarvix.cl"));
}

}  // namespace
}  // namespace brimsett
