/*
 * Checks the check-list maker through the hall's own reader: WriteCheckListOf writes a list and
 * returns how many files it names, or -1 when it refuses; CollectCheckList gathers the entries
 * with include and exclude options; the built tool is run as a process. Each test builds files
 * with chosen sizes and times under a temporary root, then compares what LoadCheckList reads back.
 * Listed paths use backslashes and come sorted byte by byte, and a list never names the file it is
 * written to.
 */
#include "testing/update_server/check_list_maker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "games/hall/update/file_time.h"
#include "platform/file_system.h"
#include "platform/file_util.h"
#include "platform/process.h"
#include "testing/common/temp_folder.h"

namespace update_server {
namespace {

using testing_common::PutFile;
using testing_common::TempFolder;

// The two values a list entry carries that the tests compare; the defaulted == lets whole maps be
// compared with EXPECT_EQ.
struct Listed {
  int64_t size;
  int32_t ftime;
  bool operator==(const Listed&) const = default;
};

// A list that fails to load is a non-fatal failure and yields an empty map, which then also fails
// the caller's comparison.
std::map<std::string, Listed> Read(const std::string& list_path) {
  hall::CheckList list;
  EXPECT_TRUE(hall::LoadCheckList(list_path, list)) << list_path;
  std::map<std::string, Listed> out;
  for (const auto& [path, e] : list)
    out[path] = {e.size, e.ftime};
  return out;
}

class CheckListMakerTest : public ::testing::Test {
 protected:
  // The time is in seconds since 1970; a failed ASSERT here returns only from this helper, not
  // from the test.
  void Put(const std::string& relative, const std::string& contents, int64_t mtime) {
    ASSERT_TRUE(PutFile(root_.path(), relative, contents, mtime)) << relative;
  }
  TempFolder root_{"tvx_check_list"};
};

TEST_F(CheckListMakerTest, ListsEveryFileWithItsSizeAndTimeAsTheReadersReadIt) {
  // The names cover non-ASCII text, blanks and XML special characters, and the contents include an
  // empty file and a time of 0.
  Put("tarvix", std::string(1000, 'x'), 1'700'000'000);
  Put("tarvixresource/MessageDialog.xml", "<Window/>", 1'700'000'100);
  Put("中文 目录/文件 一.dat", "abc", 1'600'000'000);
  Put("sub/a&b'c\"d<e>.txt", "", 1'500'000'000);
  Put("LobbyData/client.ini", "[main]\n", 0);
  const std::string list = root_.Sub("updateTarvix.cl");
  std::string error;
  // Five files: the list being written under the root is not counted.
  ASSERT_EQ(WriteCheckListOf(root_.path(), list, {}, &error), 5) << error;
  // Sizes are byte counts: "<Window/>" is 9 bytes, "abc" 3 and "[main]\n" 7.
  const std::map<std::string, Listed> expected = {
      {"tarvix", {1000, 1'700'000'000}},
      {"tarvixresource\\MessageDialog.xml", {9, 1'700'000'100}},
      {"中文 目录\\文件 一.dat", {3, 1'600'000'000}},
      {"sub\\a&b'c\"d<e>.txt", {0, 1'500'000'000}},
      {"LobbyData\\client.ini", {7, 0}},
  };
  EXPECT_EQ(Read(list), expected);

  // Written again over itself: the list still never names itself.
  ASSERT_EQ(WriteCheckListOf(root_.path(), list, {}, &error), 5) << error;
  EXPECT_EQ(Read(list), expected);
}

TEST_F(CheckListMakerTest, AListTakesANewTimeOnlyWhenItsTextChanges) {
  platform::FileSystem& fs = platform::RealFileSystem();
  Put("a.txt", "1", 1'000);
  const std::string list = root_.Sub("update.cl");
  std::string error;
  ASSERT_EQ(WriteCheckListOf(root_.path(), list, {}, &error), 1) << error;
  // An old time, as a list published long ago has.
  ASSERT_TRUE(fs.SetModifiedTime(list, 1'600'000'000));
  ASSERT_EQ(WriteCheckListOf(root_.path(), list, {}, &error), 1) << error;
  platform::FileInfo info;
  ASSERT_TRUE(fs.Stat(list, &info));
  EXPECT_EQ(info.mtime_seconds, 1'600'000'000) << "an unchanged list keeps its time";

  // Changed now, and again within the same second: each is seen as new by the engine's
  // comparison, which takes times less than two seconds apart as the same.
  Put("a.txt", "22", 2'000);
  // a.txt grows from 1 to 2 bytes, so the list text changes and the file must take a new time.
  ASSERT_EQ(WriteCheckListOf(root_.path(), list, {}, &error), 1) << error;
  ASSERT_TRUE(fs.Stat(list, &info));
  const int64_t first = info.mtime_seconds;
  EXPECT_GT(first, 1'600'000'000);
  // The second change lands within a second of the first; it passes only if the maker gives this
  // list a time the engine's comparison does not call equal to the first.
  Put("b.txt", "3", 3'000);
  ASSERT_EQ(WriteCheckListOf(root_.path(), list, {}, &error), 2) << error;
  ASSERT_TRUE(fs.Stat(list, &info));
  // Both times are converted into the engine's unit before CompareFileTimes sees them.
  const int64_t second = hall::FileTimeFromUnixSeconds(info.mtime_seconds);
  EXPECT_NE(hall::CompareFileTimes(second, hall::FileTimeFromUnixSeconds(first)), 0);
  EXPECT_NE(hall::CompareFileTimes(hall::FileTimeFromUnixSeconds(first), second), 0);
}

TEST_F(CheckListMakerTest, LeavesOutWhatItIsToldFilesAndFolders) {
  for (const char* f : {"keep.txt", "cache/Tarvix/a.cache", "cache.txt", "LobbyData/account.ini",
                        "LobbyData/client.ini", "sub/deep/x"}) {
    Put(f, "1", 1'000);
  }
  CheckListOptions options;
  // Exclusions match whole path parts: "cache" drops the cache folder but not cache.txt, and
  // "sub/deep" drops that folder. The expected order is byte order, so uppercase "LobbyData" comes
  // before "cache.txt".
  options.exclude = {"cache", "LobbyData/account.ini", "sub/deep"};
  std::vector<hall::CheckListEntry> entries;
  std::string error;
  ASSERT_TRUE(CollectCheckList(root_.path(), options, &entries, &error)) << error;
  std::vector<std::string> paths;
  for (const auto& e : entries)
    paths.push_back(e.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"LobbyData\\client.ini", "cache.txt", "keep.txt"}));
}

TEST_F(CheckListMakerTest, ListsOnlyTheNamedFilesWhenGiven) {
  for (const char* f : {"tarvix", "brimsett", "tarvixresource/a.xml", "demogame/fake_game",
                        "account.ini", "cache/Tarvix/x.cache"}) {
    Put(f, "1", 1'000);
  }
  CheckListOptions options;
  // Given unsorted and with "tarvix" twice, the result is sorted and names each file once; files
  // not named, such as those under cache, are left out.
  options.only = {"tarvixresource/a.xml", "tarvix", "brimsett", "tarvix"};
  std::vector<hall::CheckListEntry> entries;
  std::string error;
  ASSERT_TRUE(CollectCheckList(root_.path(), options, &entries, &error)) << error;
  std::vector<std::string> paths;
  for (const auto& e : entries)
    paths.push_back(e.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"brimsett", "tarvix", "tarvixresource\\a.xml"}));
  // A name that does not exist and a name that is a folder each make the call fail, with the name
  // in the error.
  for (const char* missing : {"gone.txt", "tarvixresource"}) {
    options.only = {"tarvix", missing};
    EXPECT_FALSE(CollectCheckList(root_.path(), options, &entries, &error)) << missing;
    EXPECT_NE(error.find(missing), std::string::npos) << error;
  }
}

TEST_F(CheckListMakerTest, RefusesAListThatAReaderWouldMisreadOrReject) {
  // make adds one bad entry to an otherwise good folder; error_names is text the error must
  // contain.
  struct Case {
    std::string name;
    std::function<void(const std::string& root)> make;
    std::string error_names;
  };
  // Each case breaks a limit of the list: names with a colon or control byte, a symbolic link, a
  // size of 2^31 bytes, which is past the int32 maximum, and times of 2^31 seconds or 5 seconds
  // before 1970, which fall outside an int32 count of seconds since 1970.
  const Case cases[] = {
      {"a colon", [](const std::string& r) { PutFile(r, "a:b", "1"); }, "a:b"},
      {"a control byte", [](const std::string& r) { PutFile(r, "a\x01z", "1"); }, "a\x01z"},
      {"a link",
       [](const std::string& r) {
         PutFile(r, "target", "1");
         ASSERT_EQ(::symlink("target", (r + "/link").c_str()), 0);
       },
       "link"},
      {"over 2 GiB",
       [](const std::string& r) {
         PutFile(r, "big", "");
         ASSERT_EQ(::truncate((r + "/big").c_str(), int64_t{1} << 31), 0);
       },
       "big"},
      {"a time past 2038", [](const std::string& r) { PutFile(r, "late", "1", int64_t{1} << 31); },
       "late"},
      {"a time before 1970",
       [](const std::string& r) {
         PutFile(r, "early", "1");
         // Both access and modification times are set to 5 seconds before 1970.
         const timespec times[2] = {{-5, 0}, {-5, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, (r + "/early").c_str(), times, 0), 0);
       },
       "early"},
  };
  for (const Case& c : cases) {
    // A fresh folder per case, so each refusal comes from that case's entry alone; fine.txt proves
    // good files do not mask it.
    TempFolder folder("tvx_check_list_bad");
    PutFile(folder.path(), "fine.txt", "ok");
    c.make(folder.path());
    std::vector<hall::CheckListEntry> entries;
    std::string error;
    EXPECT_FALSE(CollectCheckList(folder.path(), {}, &entries, &error)) << c.name;
    EXPECT_NE(error.find(c.error_names), std::string::npos) << c.name << ": " << error;
    const std::string list = folder.Sub("update.cl");
    // A refused list returns -1 and leaves no list file behind.
    EXPECT_EQ(WriteCheckListOf(folder.path(), list, {}, &error), -1) << c.name;
    EXPECT_FALSE(platform::FileExists(list)) << c.name;
  }
}

TEST_F(CheckListMakerTest, TheToolWritesTheListAndReportsWhatItCannotList) {
  Put("demogame/fake_game", "game", 1'650'000'000);
  Put("demogame/demogame.cfg", "[demogame]\nversion=1.0.0.1\n", 1'650'000'001);
  platform::ProcessLauncher& launcher = platform::SystemProcessLauncher();
  // Runs the built tool with args, waits up to 20000 ms for it to exit and returns its exit code.
  auto run = [&](std::vector<std::string> args) {
    platform::LaunchOptions o;
    o.program = MAKE_CHECK_LIST_PATH;
    o.args = std::move(args);
    std::string error;
    auto p = launcher.Launch(o, &error);
    EXPECT_NE(p, nullptr) << error;
    platform::ExitStatus status;
    EXPECT_EQ(p->Wait(20000, &status), platform::WaitOutcome::kExited);
    return status.code;
  };
  // With only a folder given the tool writes update.cl into it.
  EXPECT_EQ(run({root_.path()}), 0);
  EXPECT_EQ(Read(root_.Sub("update.cl")),
            (std::map<std::string, Listed>{{"demogame\\demogame.cfg", {27, 1'650'000'001}},
                                           {"demogame\\fake_game", {4, 1'650'000'000}}}));
  const std::string other = root_.Sub("other.cl");
  // -o names the output and -x excludes a path.
  EXPECT_EQ(run({root_.path(), "-o", other, "-x", "demogame/demogame.cfg"}), 0);
  // The first list is a file of the folder like any other now.
  platform::FileInfo first;
  ASSERT_TRUE(platform::RealFileSystem().Stat(root_.Sub("update.cl"), &first));
  // The earlier update.cl is now listed with its own size and time, while other.cl, being the
  // output, is not.
  EXPECT_EQ(Read(other), (std::map<std::string, Listed>{
                             {"demogame\\fake_game", {4, 1'650'000'000}},
                             {"update.cl", {first.size, static_cast<int32_t>(first.mtime_seconds)}},
                         }));
  Put("bad:name", "1", 1);
  // A name the list cannot hold makes the tool exit with 1.
  EXPECT_EQ(run({root_.path()}), 1);
  const std::string names = root_.Sub("names.txt");
  // -f reads the files to list from a text file, one per line; the blank line is skipped.
  ASSERT_TRUE(platform::WriteFileAtomic(names, "demogame/fake_game\n\n"));
  const std::string only = root_.Sub("only.cl");
  EXPECT_EQ(run({root_.path(), "-f", names, "-o", only}), 0);
  EXPECT_EQ(Read(only),
            (std::map<std::string, Listed>{{"demogame\\fake_game", {4, 1'650'000'000}}}));
  ASSERT_TRUE(platform::WriteFileAtomic(names, "\n"));
  // A names file with no names, and a names file that cannot be read, both give exit 1.
  EXPECT_EQ(run({root_.path(), "-f", names, "-o", only}), 1);
  EXPECT_EQ(run({root_.path(), "-f", root_.Sub("no-such-file"), "-o", only}), 1);
  // Usage errors exit with 2: no arguments, -o without a value or a folder, -x without a value,
  // and an extra argument.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{}, {"-o"}, {root_.path(), "-x"}, {root_.path(), "extra"}}) {
    EXPECT_EQ(run(bad), 2);
  }
}

}  // namespace
}  // namespace update_server
