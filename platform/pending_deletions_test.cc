/*
 * Tests PendingDeletions against a record file in a fresh temporary folder. The tests cover
 * recording paths, retrying their removal, reading damaged or missing records, and keeping removal
 * inside the folder passed to RetryAll. Each test builds its own PendingDeletions on a record path
 * inside that folder, so the record starts absent.
 */
#include "platform/pending_deletions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/file_tree.h"
#include "platform/file_util.h"
#include "testing/common/temp_folder.h"

namespace platform {
namespace {

class PendingDeletionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    root_ = folder_.path();
  }
  testing_common::TempFolder folder_{"pending_deletions_test"};
  std::string root_;
};

TEST_F(PendingDeletionsTest, RecordsRetriesAndKeepsOnlyWhatStillFails) {
  PendingDeletions pending(root_ + "/record");
  ASSERT_TRUE(MakeDirectories(root_ + "/old.del0/inner"));
  ASSERT_TRUE(WriteFileAtomic(root_ + "/old.del0/inner/f", "x"));
  ASSERT_TRUE(WriteFileAtomic(root_ + "/a.dll.del1", "x"));
  ASSERT_TRUE(WriteFileAtomic(root_ + "/plain", "x"));
  const std::string blocked = root_ + "/plain/child";  // its folder is a file: cannot go
  EXPECT_TRUE(pending.Add(root_ + "/old.del0"));
  EXPECT_TRUE(pending.Add(root_ + "/a.dll.del1"));
  EXPECT_TRUE(pending.Add(root_ + "/a.dll.del1"));  // once only
  EXPECT_TRUE(pending.Add(blocked));
  // A path with a zero byte is refused, since zero bytes separate the paths inside the record.
  EXPECT_FALSE(pending.Add(std::string("bad\0path", 8)));
  EXPECT_EQ(pending.Paths(),
            (std::vector<std::string>{root_ + "/old.del0", root_ + "/a.dll.del1", blocked}));

  // Three paths are recorded and two are removed, so RetryAll returns one, and that path stays in
  // the record.
  EXPECT_EQ(pending.RetryAll(root_), 1u);
  EXPECT_FALSE(DirectoryExists(root_ + "/old.del0"));
  EXPECT_FALSE(FileExists(root_ + "/a.dll.del1"));
  EXPECT_EQ(pending.Paths(), std::vector<std::string>{blocked});

  ASSERT_TRUE(RemoveFile(root_ + "/plain"));
  EXPECT_EQ(pending.RetryAll(root_), 0u);  // gone already counts as done
  // With nothing left to retry, the record file itself is deleted instead of being left empty.
  EXPECT_FALSE(FileExists(root_ + "/record"));
}

TEST_F(PendingDeletionsTest, RelativePathsAreMadeAbsolute) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  PendingDeletions pending(root_ + "/record");
  // A relative path is joined to the current working folder when it is added.
  ASSERT_TRUE(pending.Add("some.del0"));
  EXPECT_EQ(pending.Paths(), std::vector<std::string>{JoinPath(cwd, "some.del0")});
}

TEST_F(PendingDeletionsTest, DamagedRecordsAreIgnored) {
  // The explicit length of 27 keeps the embedded zero bytes. "relative" is dropped for not being
  // absolute, and the empty record between two zero bytes is skipped. "/cut/off" has no closing
  // zero, so it is dropped too, and only "/abs/one" remains.
  ASSERT_TRUE(
      WriteFileAtomic(root_ + "/record", std::string("relative\0/abs/one\0\0/cut/off", 27)));
  PendingDeletions pending(root_ + "/record");
  EXPECT_EQ(pending.Paths(), std::vector<std::string>{"/abs/one"});
  // A record file that does not exist reads as no paths at all.
  EXPECT_TRUE(PendingDeletions(root_ + "/missing").Paths().empty());
}

TEST_F(PendingDeletionsTest, OnlyPathsBelowTheGivenFolderAreRemoved) {
  ASSERT_TRUE(MakeDirectories(root_ + "/hall/old.del0"));
  ASSERT_TRUE(WriteFileAtomic(root_ + "/hall/a.del1", "x"));
  ASSERT_TRUE(MakeDirectories(root_ + "/outside"));
  ASSERT_TRUE(WriteFileAtomic(root_ + "/outside/file", "keep"));
  ASSERT_TRUE(WriteFileAtomic(root_ + "/hallmark", "keep"));
  ASSERT_EQ(::symlink((root_ + "/outside").c_str(), (root_ + "/hall/link").c_str()), 0);
  const std::string record = root_ + "/prog/pending-deletions";
  ASSERT_TRUE(MakeDirectories(root_ + "/prog"));
  // What a zero byte in the wrong place, or an edited record, could leave.
  const std::vector<std::string> elsewhere = {
      root_ + "/outside",        root_ + "/hallmark", root_ + "/hall/../outside",
      root_ + "/hall/link/file", root_ + "/hall",     root_ + "/hall/",
      root_ + "/hall/./a.del1",
  };
  // The two paths really below "hall" come first. Each of the seven after them is refused: it lies
  // outside "hall", shares only its name as text ("hallmark"), climbs with "..", passes through
  // the link, names "hall" itself with or without a slash, or contains ".".
  std::string data = root_ + "/hall/old.del0" + '\0' + root_ + "/hall/a.del1" + '\0';
  for (const std::string& path : elsewhere)
    data += path + '\0';
  ASSERT_TRUE(WriteFileAtomic(record, data));
  PendingDeletions pending(record);
  // RetryAll returns the count still recorded, here the seven refused paths.
  EXPECT_EQ(pending.RetryAll(root_ + "/hall"), elsewhere.size());
  EXPECT_FALSE(DirectoryExists(root_ + "/hall/old.del0"));
  EXPECT_FALSE(FileExists(root_ + "/hall/a.del1"));
  std::string kept;
  EXPECT_TRUE(ReadFile(root_ + "/outside/file", &kept));
  EXPECT_TRUE(FileExists(root_ + "/hallmark"));
  EXPECT_TRUE(DirectoryExists(root_ + "/hall"));
  // Kept, for a run that works on their folder; never acted on by this one.
  EXPECT_EQ(pending.Paths(), elsewhere);
}

}  // namespace
}  // namespace platform
