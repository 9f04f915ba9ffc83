/*
 * Tests spill files. A child entry's content lives in a file named from its index path and a
 * number, with the extension ".xmltmp", relative to the working folder. Saving or
 * ReloadSpilledChildren loads these files back into the tree. Files are deleted once loaded or
 * when their owner is destroyed. The fixture switches into a fresh temporary folder in SetUp and
 * switches back in TearDown, so the tests never see each other's files.
 */
#include "xmldoc/xml_spill.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/file_util.h"
#include "testing/common/temp_folder.h"
#include "xmldoc/xml_document.h"
#include "xmldoc/xml_tree_description.h"
#include "xmldoc/xml_writer.h"

namespace xmldoc {
namespace {

// Spill files are named relative to the working folder: each test runs in a folder of its own.
class XmlSpillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    dir_ = folder_.path();
    // Saved so TearDown can restore it for later tests.
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  testing_common::TempFolder folder_{"xml_spill_test"};
  std::string dir_;
  std::filesystem::path old_;
};

TEST_F(XmlSpillTest, Names) {
  auto root = CXmlNode::Create("r");
  CXmlNode* node = root.get();
  for (int i = 0; i < 3; ++i)
    root->AddChild(CXmlNode::Create("c"));
  CXmlNode* second = root->Child(2);
  // A root has no parent, so its path is empty and the name is "3.xmltmp"; the child at index 2
  // gives "2-5.xmltmp".
  EXPECT_EQ(SpillFileName(*root, 3), "3.xmltmp");
  EXPECT_EQ(SpillFileName(*second, 5), "2-5.xmltmp");
  EXPECT_EQ(SpillFileName(*root, 1000), "1000.xmltmp");
  // The largest 32-bit unsigned value is printed in full.
  EXPECT_EQ(SpillFileName(*second, 4294967295u), "2-4294967295.xmltmp");
  // A deep path with indices past 999 at every level.
  for (int level = 0; level < 40; ++level) {
    for (int i = 0; i < 1001; ++i)
      node->AddChild(CXmlNode::Create("x"));
    // The first level descends into index 1003 and the others into 1000, giving "1003-" followed
    // by 39 repetitions of "1000-".
    node = node->Child(1000 + (node == root.get() ? 3 : 0));
  }
  std::string expected;
  for (int level = 0; level < 40; ++level)
    expected += level == 0 ? "1003-" : "1000-";
  EXPECT_EQ(SpillIndexPath(*node), expected);
  EXPECT_EQ(SpillFileName(*node, 12345), expected + "12345.xmltmp");
  // A borrowed node whose parent does not list it.
  CXmlNode orphan(second, "<o/>");
  EXPECT_EQ(SpillIndexPath(orphan), "2--1-");
}

TEST_F(XmlSpillTest, SavingReloadsTheChildAndDeletesItsFile) {
  // "0.xmltmp" holds entry 0 of the root; "1-0.xmltmp" holds entry 0 of the child at index 1,
  // which is "kept".
  ASSERT_TRUE(platform::WriteFileAtomic("0.xmltmp", "<?xml version=\"1.0\"?><game id=\"7\"/>"));
  ASSERT_TRUE(platform::WriteFileAtomic("1-0.xmltmp", "<?xml version=\"1.0\"?><deep/>"));
  CXmlDocument doc;
  doc.Load("doc.xml");
  doc.root()->AddSpilledChild();
  CXmlNode* kept = doc.root()->AddChild(CXmlNode::Create("kept"));
  kept->AddSpilledChild();
  // Save loads both spilled entries into the tree, writes it, and removes the files.
  ASSERT_TRUE(doc.Save());
  EXPECT_FALSE(platform::FileExists("0.xmltmp"));
  EXPECT_FALSE(platform::FileExists("1-0.xmltmp"));
  ASSERT_NE(doc.root()->Child(0), nullptr);
  EXPECT_EQ(doc.root()->Child(0)->parent(), doc.root());
  EXPECT_EQ(DescribeTree(*doc.root()), "root(game{id=\"7\"} kept(deep))");
  CXmlDocument back;
  back.Load("doc.xml");
  EXPECT_EQ(DescribeTree(*back.root()), "root(game{id=\"7\"} kept(deep))");
}

TEST_F(XmlSpillTest, UnusableSpillFilesLeaveTheEntryEmpty) {
  // The missing closing tag makes this file fail to parse.
  ASSERT_TRUE(platform::WriteFileAtomic("1.xmltmp", "<?xml version=\"1.0\"?><open>"));
  auto root = CXmlNode::Create("r");
  root->AddSpilledChild();  // no file at all
  root->AddSpilledChild();  // a file that does not parse
  root->AddChild(CXmlNode::Create("c"));
  // Entries that cannot be loaded stay null, and the unparsable file remains on disk.
  root->ReloadSpilledChildren();
  EXPECT_EQ(root->Child(0), nullptr);
  EXPECT_EQ(root->Child(1), nullptr);
  EXPECT_TRUE(platform::FileExists("1.xmltmp"));
  // Null entries are skipped when writing, so only "c" appears, indented with a tab and ending in
  // CRLF.
  EXPECT_EQ(WriteElementToMemory(*root), "<r>\r\n\t<c/>\r\n</r>\r\n");
}

TEST_F(XmlSpillTest, ReleasingChildrenDeletesSpillFilesAndSparesBorrowedOnes) {
  ASSERT_TRUE(platform::WriteFileAtomic("0.xmltmp", "x"));
  // Entry 2 is an owned child, not a spilled one, so a file with its name must survive.
  ASSERT_TRUE(platform::WriteFileAtomic("2.xmltmp", "kept: entry 2 is not spilled"));
  auto other_owner = CXmlNode::Create("shared");
  {
    auto root = CXmlNode::Create("r");
    root->AddSpilledChild();
    root->AddBorrowedChild(other_owner.get());
    root->AddChild(CXmlNode::Create("owned"));
  }
  EXPECT_FALSE(platform::FileExists("0.xmltmp"));
  EXPECT_TRUE(platform::FileExists("2.xmltmp"));
  EXPECT_EQ(other_owner->GetName(), "shared");  // still alive (ASan would see a double free)
}

}  // namespace
}  // namespace xmldoc
