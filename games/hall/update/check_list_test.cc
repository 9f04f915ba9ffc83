/*
 * Tests LoadCheckList, which reads an XML check list into a CheckList keyed by path. Each case
 * writes the text to update.cl in a fresh temporary folder through Put. It then loads the file
 * into a list that already holds a "stale" entry, so the load must replace the list rather than
 * add to it. The cases cover defaults and skipped entries, whole files that must be refused,
 * leaving the file untouched, and converting paths to the ANSI code page.
 */
#include "games/hall/update/check_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "games/hall/text/code_page.h"
#include "platform/file_system.h"
#include "platform/file_util.h"
#include "testing/common/temp_folder.h"

namespace hall {
namespace {

class CheckListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    dir_ = folder_.path();
  }

  // A write failure is only an EXPECT, so the path is returned anyway and the load reports what it
  // finds.
  std::string Put(const std::string& text) {
    const std::string path = platform::JoinPath(dir_, "update.cl");
    EXPECT_TRUE(platform::WriteFileAtomic(path, text));
    return path;
  }

  testing_common::TempFolder folder_{"check_list_test"};
  std::string dir_;
};

constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

TEST_F(CheckListTest, ReadsEntriesWithDefaultsAndSkipsOthers) {
  const std::string text = std::string(kDecl) +
                           "<checklist>\n"
                           "  <file path=\"a.dll\" size=\"10\" ftime=\"1700000000\" />\n"
                           "  <file path=\"sub\\b c.bin\" size=\"-5\" />\n"
                           "  <file path=\"nosize\" ftime=\"7\"></file>\n"
                           "  <file size=\"3\" ftime=\"3\" />\n"
                           "  <file path=\"\" size=\"3\" />\n"
                           "  <folder path=\"x\" size=\"1\" />\n"
                           "  <file path=\"amp&amp;q&quot;\" size=\"junk\" ftime=\" 12x\" />\n"
                           "  <file path=\"a.dll\" size=\"11\" ftime=\"1\" />\n"
                           "  <file path=\"A.DLL\" size=\"99999999999\" ftime=\"2\" />\n"
                           "</checklist>\n";
  CheckList list;
  // This entry must be gone after every load, whether the load succeeds or fails.
  list["stale"] = {};
  ASSERT_TRUE(LoadCheckList(Put(text), list));
  // The expected order is the byte order of the keys, so "A.DLL" and "a.dll" are separate keys.
  // Several rules follow from the inputs. A file without a path, one with an empty path, and the
  // folder element are dropped. "junk" reads as size 0, " 12x" reads as ftime 12, -5 stays
  // negative, and a missing ftime is 0.
  const std::vector<CheckListEntry> expected = {
      {"A.DLL", 0, 2},   // out of 32-bit range reads as 0
      {"a.dll", 11, 1},  // the later element wins
      {"amp&q\"", 0, 12}, {"nosize", 0, 7}, {"sub\\b c.bin", -5, 0},
  };
  ASSERT_EQ(list.size(), expected.size());
  size_t i = 0;
  for (const auto& [key, entry] : list) {
    EXPECT_EQ(key, expected[i].path);
    EXPECT_EQ(entry.path, expected[i].path);
    EXPECT_EQ(entry.size, expected[i].size) << key;
    EXPECT_EQ(entry.ftime, expected[i].ftime) << key;
    ++i;
  }
}

TEST_F(CheckListTest, RefusesWhatIsNotAWholeCheckList) {
  const struct {
    const char* name;
    std::string text;
    bool loads;
  } cases[] = {
      {"no declaration", "<checklist><file path=\"a\" /></checklist>", true},
      {"empty list", std::string(kDecl) + "<checklist></checklist>", true},
      {"other root", std::string(kDecl) + "<games><file path=\"a\" /></games>", false},
      {"no element", std::string(kDecl) + "just text", false},
      {"empty file", "", false},
      {"cut short", std::string(kDecl) + "<checklist><file path=\"a\" />", false},
      {"html error page", "<html><body>404 not found</body></html>", false},
  };
  for (const auto& c : cases) {
    CheckList list;
    list["stale"] = {};
    EXPECT_EQ(LoadCheckList(Put(c.text), list), c.loads) << c.name;
    if (!c.loads) {
      EXPECT_TRUE(list.empty()) << c.name;
    }
  }
  CheckList list;
  // A file that does not exist fails as well.
  EXPECT_FALSE(LoadCheckList(platform::JoinPath(dir_, "missing.cl"), list));
}

TEST_F(CheckListTest, ListWithMissingAttributesIsNotWrittenBack) {
  const std::string text = std::string(kDecl) + "<checklist><file path=\"a\" /></checklist>";
  const std::string path = Put(text);
  platform::FileSystem& fs = platform::RealFileSystem();
  // A known modification time lets the test see a rewrite in the time as well as in the bytes.
  ASSERT_TRUE(fs.SetModifiedTime(path, 1'500'000'000));
  CheckList list;
  ASSERT_TRUE(LoadCheckList(path, list));
  std::string back;
  ASSERT_TRUE(platform::ReadFile(path, &back));
  EXPECT_EQ(back, text);
  platform::FileInfo info;
  ASSERT_TRUE(fs.Stat(path, &info));
  EXPECT_EQ(info.mtime_seconds, 1'500'000'000);
}

TEST_F(CheckListTest, PathsAreConvertedToTheAnsiCodePage) {
  const std::string path = Put(std::string(kDecl) +
                               "<checklist><file path=\"\xE4\xB8\xAD.txt\" size=\"1\" />"
                               "</checklist>");
  // The code page is reset right after the load and before any assertion, so a failing check
  // cannot leave GBK set for later tests.
  ASSERT_TRUE(SetAnsiCodePage(kGbkCodePage));
  CheckList list;
  const bool loaded = LoadCheckList(path, list);
  SetAnsiCodePage("");
  ASSERT_TRUE(loaded);
  ASSERT_EQ(list.size(), 1u);
  // The key holds the path in the GBK code page's bytes rather than the file's UTF-8 bytes.
  EXPECT_EQ(list.begin()->first, "\xD6\xD0.txt");
}

}  // namespace
}  // namespace hall
