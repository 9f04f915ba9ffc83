/*
 * Test helpers over one temporary folder: relative paths are resolved below its root, and failures
 * are reported through gtest. CheckListXml builds check-list XML text naming the given paths.
 */
#include "brimsett/test_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_tree.h"
#include "platform/file_util.h"

namespace brimsett {

TestTree::TestTree() : folder_("brimsett_test") {
  // ADD_FAILURE is non-fatal: the test is marked failed but keeps running.
  if (root().empty())
    ADD_FAILURE() << "no temporary folder";
}

TestTree::TestTree(const std::string& parent)
    : folder_("brimsett_test", parent) {
  if (root().empty())
    ADD_FAILURE() << "no temporary folder in " << parent;
}

void TestTree::Write(const std::string& relative, const std::string& data) const {
  const std::string path = Path(relative);
  // An ASSERT in a void member returns only from Write; the calling test continues, already marked
  // failed.
  ASSERT_TRUE(platform::MakeDirectories(platform::DirName(path))) << path;
  ASSERT_TRUE(platform::WriteFileAtomic(path, data)) << path;
}

std::string TestTree::Read(const std::string& relative) const {
  std::string data;
  return platform::ReadFile(Path(relative), &data) ? data : "<missing>";
}

bool TestTree::Exists(const std::string& relative) const {
  struct stat st;
  // lstat does not follow a link, so the link itself is what is found.
  return lstat(Path(relative).c_str(), &st) == 0;
}

std::vector<std::string> TestTree::FilesBelow(const std::string& relative) const {
  const std::string folder = Path(relative);
  std::vector<std::string> files = platform::ListFilesBelow(folder);
  // Removes the folder path and the separator after it, leaving paths relative to that folder.
  for (std::string& f : files)
    f.erase(0, folder.size() + 1);
  return files;
}

void TestTree::Link(const std::string& target, const std::string& relative) const {
  // The target is stored as given, relative or absolute, and need not exist.
  ASSERT_EQ(symlink(target.c_str(), Path(relative).c_str()), 0) << relative;
}

std::string CheckListXml(const std::vector<std::string>& paths) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<checklist>\n";
  for (const std::string& p : paths) {
    // Each path is put into the attribute text as given.
    xml += "  <file path=\"" + p + "\" size=\"1\" ftime=\"0\" />\n";
  }
  return xml + "</checklist>\n";
}

}  // namespace brimsett
