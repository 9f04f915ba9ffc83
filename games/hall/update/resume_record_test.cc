/*
 * Tests the resume record: its five-line text layout, reading back what was written, refusing
 * malformed texts, which runs a record fits, and its storage as updatecl.txt in a folder. The
 * writer tests check that every write reads back whole, whether the file is rewritten in place or
 * replaced by rename, and that a symbolic link at the record's place is not written through.
 */
#include "games/hall/update/resume_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_util.h"
#include "testing/common/temp_folder.h"

namespace hall {
namespace {

TEST(ResumeRecordTest, WritesFiveFieldsWithTheListTimeInHalves) {
  // Fields are total, list time, completed and path; the time is written as its high and low 32
  // bits, 0x01D91234 and 0x56789ABC, each in unsigned decimal.
  const ResumeRecord record{12345, 0x01D9'1234'5678'9ABC, 678, "sub\\a b.dll"};
  EXPECT_EQ(FormatResumeRecord(record), "12345\n" + std::to_string(0x01D91234u) + "\n" +
                                            std::to_string(0x56789ABCu) + "\n678\nsub\\a b.dll");
}

TEST(ResumeRecordTest, ReadsBackWhatItWrote) {
  const ResumeRecord records[] = {
      {1, 133'000'000'000'000'000, 1, "a"},
      {0, 0, 0, "path with  two blanks\\and more.bin"},
      {int64_t{5} << 40, -1, int64_t{5} << 40, "\xE4\xB8\xAD.txt"},
  };
  // The records cover a list time of -1, a path with doubled blanks and a backslash, and UTF-8
  // bytes in a path; each must come back equal.
  for (const ResumeRecord& record : records) {
    auto back = ParseResumeRecord(FormatResumeRecord(record));
    ASSERT_TRUE(back.has_value()) << record.path;
    EXPECT_EQ(*back, record);
  }
  // A newline after the path (an editor's) is not part of it.
  auto edited = ParseResumeRecord("1\n2\n3\n4\nname\r\n");
  ASSERT_TRUE(edited.has_value());
  EXPECT_EQ(edited->path, "name");
}

TEST(ResumeRecordTest, RefusesIncompleteRecords) {
  // The texts lack a field, have an empty path, or hold a non-digit, an empty or blank-padded
  // number, a lone '-', or 99999999999, which exceeds what a 32-bit half can hold.
  const char* texts[] = {
      "",
      "1\n2\n3\n4\n",
      "1\n2\n3\n4",
      "1\n2\n3\nx\npath",
      "1\n2\n\n4\npath",
      "1 \n2\n3\n4\npath",
      "1\n99999999999\n3\n4\npath",
      "-\n2\n3\n4\np",
  };
  for (const char* text : texts)
    EXPECT_FALSE(ParseResumeRecord(text).has_value()) << text;
}

TEST(ResumeRecordTest, FitsOnlyARunThatHoldsItsCompletedBytes) {
  // completed must lie in 0..total; the int64 maximum must be refused too.
  const struct {
    int64_t completed, total;
    bool fits;
  } cases[] = {
      {0, 0, true},    {5, 17, true},   {17, 17, true},
      {18, 17, false}, {-1, 17, false}, {std::numeric_limits<int64_t>::max(), 17, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResumeRecordFitsRun({c.total, 0, c.completed, "p"}, c.total), c.fits)
        << c.completed << " of " << c.total;
  }
}

TEST(ResumeRecordTest, StoredInItsFolder) {
  const testing_common::TempFolder folder("resume_record_test");
  const std::string& dir = folder.path();
  ASSERT_FALSE(dir.empty());
  platform::FileSystem& fs = platform::RealFileSystem();
  EXPECT_FALSE(ReadResumeRecord(fs, dir).has_value());
  const ResumeRecord record{10, 20, 30, "x y"};
  ASSERT_TRUE(WriteResumeRecord(fs, dir, record));
  EXPECT_EQ(ReadResumeRecord(fs, dir), record);
  EXPECT_TRUE(platform::FileExists(dir + "/updatecl.txt"));
}

// Every record of a run reads back whole, whichever way it was written; in place the record file
// is never replaced (no new inode) and no temporary file appears.
TEST(ResumeRecordTest, AWriterKeepsEveryRecordReadableInPlaceOrByRename) {
  // OpenForOverwrite calls the FileSystem base version instead of forwarding; this file system is
  // the case marked "by rename", where a new inode is allowed.
  struct WholeFilesOnly : platform::ForwardingFileSystem {
    using ForwardingFileSystem::ForwardingFileSystem;
    std::unique_ptr<platform::OverwritableFile> OpenForOverwrite(const std::string& path,
                                                                 int* error) override {
      return FileSystem::OpenForOverwrite(path, error);
    }
  } whole_files(platform::RealFileSystem());
  struct Case {
    const char* name;
    platform::FileSystem* fs;
    bool in_place;
  };
  const Case cases[] = {{"in place", &platform::RealFileSystem(), true},
                        {"by rename", &whole_files, false}};
  // Long, short, then between: a shorter record must not keep the tail of a longer one.
  const ResumeRecord records[] = {
      {9000, 133'000'000'000'000'000, 100, "data\\a rather long folder name\\file0001.bin"},
      {9000, 133'000'000'000'000'000, 200, "b"},
      {9000, 133'000'000'000'000'000, 9000, "data\\c.bin"},
  };
  for (const Case& c : cases) {
    testing_common::TempFolder dir("resume-writer");
    // A record left by an earlier run, longer than any of this run's.
    ASSERT_TRUE(WriteResumeRecord(*c.fs, dir.path(), {1, 2, 1, std::string(300, 'z')}));
    ResumeRecordWriter writer(*c.fs, dir.path());
    ino_t first_inode = 0;
    for (const ResumeRecord& record : records) {
      ASSERT_TRUE(writer.Write(record)) << c.name;
      EXPECT_EQ(ReadResumeRecord(*c.fs, dir.path()), record) << c.name << " " << record.path;
      struct stat st {};
      ASSERT_EQ(::stat(dir.Sub("updatecl.txt").c_str(), &st), 0);
      // The first write's inode is the reference; in place, later writes must keep it.
      if (first_inode == 0) {
        first_inode = st.st_ino;
      } else if (c.in_place) {
        EXPECT_EQ(st.st_ino, first_inode) << c.name;
      }
      // After every write the folder must hold only the record file, with no temporary left
      // behind.
      std::vector<std::string> files;
      ASSERT_TRUE(platform::RealFileSystem().ListFiles(dir.path(), &files));
      EXPECT_EQ(files, std::vector<std::string>{"updatecl.txt"}) << c.name;
    }
  }
}

TEST(ResumeRecordTest, AWriterDoesNotWriteThroughALinkAtTheRecordsPlace) {
  testing_common::TempFolder dir("resume-writer-link");
  const std::string elsewhere = dir.Sub("elsewhere.txt");
  ASSERT_TRUE(platform::WriteFileAtomic(elsewhere, "someone else's file"));
  // updatecl.txt is a symbolic link to another file; the write must still succeed and read back,
  // yet the linked file keeps its text.
  ASSERT_EQ(::symlink(elsewhere.c_str(), dir.Sub("updatecl.txt").c_str()), 0);
  ResumeRecordWriter writer(platform::RealFileSystem(), dir.path());
  const ResumeRecord record{10, 20, 10, "only.bin"};
  ASSERT_TRUE(writer.Write(record));
  EXPECT_EQ(ReadResumeRecord(platform::RealFileSystem(), dir.path()), record);
  std::string text;
  ASSERT_TRUE(platform::ReadFile(elsewhere, &text));
  EXPECT_EQ(text, "someone else's file");
}

}  // namespace
}  // namespace hall
