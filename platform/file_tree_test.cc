/*
 * Each test builds a fresh tree in its own temporary folder: `tree` holds three files, two of them
 * nested, plus two symlinks that point into a sibling `outside` folder. The tests check that
 * RemoveTree deletes links but never what they point at, and that ListFilesBelow returns only
 * regular files, sorted by full path. They also check that PathLeavesRoot reports a relative path
 * as leaving only when it passes through a linked folder or uses a file as a folder.
 */
#include "platform/file_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file_util.h"
#include "testing/common/temp_folder.h"

namespace platform {
namespace {

class FileTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    root_ = folder_.path();
    tree_ = root_ + "/tree";
    outside_ = root_ + "/outside";
    // The `deeper` folder is made here because WriteFileAtomic creates no parent folders.
    ASSERT_TRUE(MakeDirectories(tree_ + "/sub/deeper"));
    ASSERT_TRUE(MakeDirectories(outside_ + "/folder"));
    Write(outside_ + "/file", "outside");
    Write(outside_ + "/folder/kept", "outside");
    Write(tree_ + "/B.DLL.cache", "1");
    Write(tree_ + "/a.txt", "2");
    Write(tree_ + "/sub/deeper/c", "3");
    // These two links are the only ways out of `tree`: sub/linked_folder leads to outside/folder
    // and linked_file leads to outside/file.
    Link(outside_ + "/folder", tree_ + "/sub/linked_folder");
    Link(outside_ + "/file", tree_ + "/linked_file");
  }

  static void Write(const std::string& path, const std::string& data) {
    ASSERT_TRUE(WriteFileAtomic(path, data)) << path;
  }
  static void Link(const std::string& target, const std::string& link) {
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
  }
  // lstat does not follow a link, so a link still counts as existing here even when its target is
  // missing; the tests use this to see that the link itself is gone.
  static bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }

  testing_common::TempFolder folder_{"file_tree_test"};
  std::string root_, tree_, outside_;
};

TEST_F(FileTreeTest, RemoveTreeTakesLinksButNotWhatTheyPointAt) {
  EXPECT_TRUE(RemoveTree(tree_));
  EXPECT_FALSE(Exists(tree_));
  EXPECT_TRUE(FileExists(outside_ + "/file"));
  EXPECT_TRUE(FileExists(outside_ + "/folder/kept"));
  // A path that no longer exists still counts as removed.
  EXPECT_TRUE(RemoveTree(tree_));  // already gone
}

TEST_F(FileTreeTest, RemoveTreeOnALinkRemovesOnlyTheLink) {
  Link(outside_, root_ + "/link_to_outside");
  EXPECT_TRUE(RemoveTree(root_ + "/link_to_outside"));
  EXPECT_FALSE(Exists(root_ + "/link_to_outside"));
  EXPECT_TRUE(FileExists(outside_ + "/folder/kept"));
  EXPECT_TRUE(RemoveTree(tree_ + "/a.txt"));  // a plain file
  EXPECT_FALSE(Exists(tree_ + "/a.txt"));
}

TEST_F(FileTreeTest, ListingKeepsNamesSkipsLinksAndIsSorted) {
  // "B.DLL.cache" sorts before "a.txt" because uppercase letters come first in byte order, and the
  // names keep their case. Neither link nor anything reached through one appears.
  std::vector<std::string> expected = {tree_ + "/B.DLL.cache", tree_ + "/a.txt",
                                       tree_ + "/sub/deeper/c"};
  EXPECT_EQ(ListFilesBelow(tree_), expected);
  EXPECT_TRUE(ListFilesBelow(root_ + "/missing").empty());
  Link(tree_, root_ + "/tree_link");
  // A root that is itself a link lists nothing.
  EXPECT_TRUE(ListFilesBelow(root_ + "/tree_link").empty());
}

TEST_F(FileTreeTest, PathLeavesRootThroughALinkedOrFileFolder) {
  // True means the path reaches outside `tree` or goes through a file: sub/linked_folder is a link
  // to another folder, and a.txt is a file used as a folder.
  const std::pair<const char*, bool> cases[] = {
      {"a.txt", false},
      {"linked_file", false},  // the entry itself may be a link: it is replaced, not followed
      {"sub/deeper/c", false},
      {"sub/new/x", false},
      {"missing/deeper/x", false},
      {"sub/linked_folder/kept", true},
      {"sub/linked_folder/new/x", true},
      {"a.txt/x", true},
  };
  for (const auto& [relative, leaves] : cases) {
    EXPECT_EQ(PathLeavesRoot(tree_, relative), leaves) << relative;
  }
}

}  // namespace
}  // namespace platform
