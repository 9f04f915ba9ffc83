/*
 * Checks four things about TempFolder and PutFile. Each TempFolder gets a directory of its own
 * with mode 0700. That directory and everything written into it are gone after destruction. A
 * folder can be made under a chosen parent, and a missing parent gives an empty path. PutFile
 * makes nested folders, sets the modification time, and fails beneath a plain file.
 */
#include "testing/common/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/file_util.h"

namespace testing_common {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a leftover link still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

TEST(TempFolderTest, EachIsAFolderOfItsOwnGoneWithItsContents) {
  std::string first_path, second_path;
  {
    TempFolder first("temp_folder_test"), second("temp_folder_test");
    first_path = first.path();
    second_path = second.path();
    ASSERT_FALSE(first_path.empty());
    ASSERT_FALSE(second_path.empty());
    EXPECT_NE(first_path, second_path);
    EXPECT_TRUE(platform::DirectoryExists(first_path));
    struct stat st {};
    ASSERT_EQ(::stat(first_path.c_str(), &st), 0);
    // mkdtemp creates the directory with mode 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "private to the test";
    EXPECT_EQ(first.Sub("a/b"), first_path + "/a/b");
    // A nested file means the destructor must remove a tree: removing only an empty directory
    // would leave first_path behind.
    ASSERT_TRUE(PutFile(first.path(), "deep/er/file", "x"));
  }
  EXPECT_FALSE(Exists(first_path));
  EXPECT_FALSE(Exists(second_path));
}

TEST(TempFolderTest, AFolderOnAChosenParent) {
  TempFolder parent("temp_folder_test");
  ASSERT_FALSE(parent.path().empty());
  std::string path;
  {
    TempFolder child("inner", parent.path());
    path = child.path();
    EXPECT_EQ(platform::DirName(path), parent.path());
    EXPECT_TRUE(platform::DirectoryExists(path));
  }
  EXPECT_FALSE(Exists(path));
  // mkdtemp does not create the missing folder, so construction fails and path() is empty.
  EXPECT_TRUE(TempFolder("inner", parent.Sub("missing")).path().empty());
}

TEST(TempFolderTest, PutFileMakesItsFoldersAndSetsTheTime) {
  TempFolder root("temp_folder_test");
  ASSERT_TRUE(PutFile(root.path(), "a/b/c.txt", "contents", 1'600'000'000));
  std::string text;
  ASSERT_TRUE(platform::ReadFile(root.Sub("a/b/c.txt"), &text));
  EXPECT_EQ(text, "contents");
  platform::FileInfo info;
  ASSERT_TRUE(platform::RealFileSystem().Stat(root.Sub("a/b/c.txt"), &info));
  EXPECT_EQ(info.mtime_seconds, 1'600'000'000);
  ASSERT_TRUE(PutFile(root.path(), "a/plain", "x"));
  // "a/plain" is a file, so making the folders for the new path fails and PutFile returns false.
  EXPECT_FALSE(PutFile(root.path(), "a/plain/under_a_file", "x"));
}

}  // namespace
}  // namespace testing_common
