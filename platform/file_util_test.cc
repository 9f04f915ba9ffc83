/*
 * Tests the file_util helpers: atomic writes and bounded reads against real files in a temporary
 * folder, and the path functions against tables of inputs and expected results. Each row of a
 * table carries its input in the failure message.
 */
#include "platform/file_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "testing/common/temp_folder.h"

namespace platform {
namespace {

// Each test gets an empty folder of its own, so the file count checked after a write is exact.
class FileUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    dir_ = folder_.path();
  }
  testing_common::TempFolder folder_{"file_util_test"};
  std::string dir_;
};

TEST_F(FileUtilTest, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
  const std::string path = JoinPath(dir_, "a.ini");
  ASSERT_TRUE(WriteFileAtomic(path, "old"));
  // The length of 9 keeps the embedded NUL and the bytes after it. The second write also replaces
  // the mode, with 0600.
  ASSERT_TRUE(WriteFileAtomic(path, std::string("new\0bytes", 9), 0600));
  std::string back;
  ASSERT_TRUE(ReadFile(path, &back));
  EXPECT_EQ(back, std::string("new\0bytes", 9));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Only a.ini is left, so no temporary file from either write remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(FileUtilTest, FailuresAreReported) {
  std::string out = "untouched";
  EXPECT_FALSE(ReadFile(JoinPath(dir_, "missing"), &out));
  // mkostemp fails because the folder does not exist, so no file is created.
  EXPECT_FALSE(WriteFileAtomic(JoinPath(dir_, "no/such/folder/x"), "data"));
  // A folder in the way of the rename: the write fails and the folder stays.
  ASSERT_TRUE(MakeDirectories(JoinPath(dir_, "taken")));
  // The rename fails because a folder already holds the name, and WriteFileAtomic then removes its
  // temporary file.
  EXPECT_FALSE(WriteFileAtomic(JoinPath(dir_, "taken"), "data"));
  EXPECT_TRUE(DirectoryExists(JoinPath(dir_, "taken")));
}

TEST_F(FileUtilTest, BoundedReadTakesOnlyRegularFilesWithinTheLimit) {
  const std::string file = JoinPath(dir_, "image.png");
  ASSERT_TRUE(WriteFileAtomic(file, std::string(100, 'x')));
  const std::string fifo = JoinPath(dir_, "pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The limit is inclusive: 100 bytes pass a limit of 100 but not a limit of 99. The pipe and
  // /dev/zero show that the fstat check comes before any read.
  const struct {
    std::string path;
    size_t limit;
    bool read;
  } cases[] = {
      {file, 100, true},
      {file, 99, false},
      {file, 1 << 20, true},
      {dir_, 1 << 20, false},
      {fifo, 1 << 20, false},         // never waits for a writer
      {"/dev/zero", 1 << 20, false},  // never reads without end
      {JoinPath(dir_, "missing"), 1 << 20, false},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(ReadRegularFileAtMost(c.path, c.limit, &out), c.read) << c.path << " " << c.limit;
    if (c.read) {
      EXPECT_EQ(out, std::string(100, 'x'));
    }
  }
}

TEST_F(FileUtilTest, MakeDirectoriesCreatesParents) {
  const std::string deep = JoinPath(dir_, "a/b/c");
  EXPECT_TRUE(MakeDirectories(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_TRUE(MakeDirectories(deep));  // already there
  ASSERT_TRUE(WriteFileAtomic(JoinPath(dir_, "file"), "x"));
  // The parent "file" is a regular file, so mkdir fails and MakeDirectories returns false.
  EXPECT_FALSE(MakeDirectories(JoinPath(dir_, "file/sub")));
}

TEST(PathTest, JoinAndDirName) {
  struct Case {
    const char *a, *b, *joined;
  } joins[] = {
      {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"", "b", "b"}, {"a", "", "a"}};
  for (const auto& c : joins)
    EXPECT_EQ(JoinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
  // "a/b/" gives "a" because the trailing slash is dropped before the last part is cut off.
  struct DirCase {
    const char *path, *dir;
  } dirs[] = {{"a/b/c", "a/b"}, {"c", "."}, {"/c", "/"}, {"a/b/", "a"}, {"/", "/"}};
  for (const auto& c : dirs)
    EXPECT_EQ(DirName(c.path), c.dir) << c.path;
}

// The last two folder cases fail at different steps: in "res\\\\" only one trailing separator is
// stripped, which leaves an empty part, while "/" becomes an empty name that is not stripped, so
// it is refused.
TEST(PathTest, PathBelowTakesEitherSeparatorAndNeverLeavesTheFolder) {
  struct Case {
    const char* name;
    NameOf what;
    const char* path;  // null: refused
  } cases[] = {
      {"a.png", NameOf::kFile, "/skin/a.png"},
      {"main\\in.png", NameOf::kFile, "/skin/main/in.png"},
      {"main/sub\\in.png", NameOf::kFile, "/skin/main/sub/in.png"},
      {"..", NameOf::kFile, nullptr},
      {"../a.png", NameOf::kFile, nullptr},
      {"main\\..\\..\\a.png", NameOf::kFile, nullptr},
      {"/etc/passwd", NameOf::kFile, nullptr},
      {"\\etc\\passwd", NameOf::kFile, nullptr},
      {"./a.png", NameOf::kFile, nullptr},
      {"main//a.png", NameOf::kFile, nullptr},
      {"main/", NameOf::kFile, nullptr},
      {"", NameOf::kFile, nullptr},
      {"res\\", NameOf::kFolder, "/skin/res"},
      {"res/sub", NameOf::kFolder, "/skin/res/sub"},
      {"", NameOf::kFolder, "/skin"},
      {"..\\", NameOf::kFolder, nullptr},
      {"res\\\\", NameOf::kFolder, nullptr},
      {"/", NameOf::kFolder, nullptr},
  };
  for (const Case& c : cases) {
    // Starting from "untouched" shows that a refused name leaves the output unwritten.
    std::string path = "untouched";
    EXPECT_EQ(PathBelow("/skin", c.name, &path, c.what), c.path != nullptr) << c.name;
    EXPECT_EQ(path, c.path != nullptr ? c.path : "untouched") << c.name;
  }
}

TEST(PathTest, ProgramDirHoldsTheRunningExecutableAndEndsInASlash) {
  const std::string folder = GetProgramDir();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // The program folder must not end in a doubled separator.
  EXPECT_NE(folder.substr(folder.size() - 2), "//");
  EXPECT_TRUE(DirectoryExists(folder));
  // This test expects the test binary itself to be the running executable, in the program folder.
  EXPECT_EQ(ProgramPath(), folder + "platform_file_util_test");
  EXPECT_TRUE(FileExists(ProgramPath()));
}

TEST(PathTest, WithoutTrailingSlashKeepsTheRoot) {
  const struct {
    const char* dir;
    const char* without;
  } cases[] = {{"/a/b/", "/a/b"}, {"/a/b//", "/a/b"}, {"/a/b", "/a/b"}, {"/", "/"}, {"./", "."},
               {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(WithoutTrailingSlash(c.dir), c.without) << c.dir;
}

}  // namespace
}  // namespace platform
