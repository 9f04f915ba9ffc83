/*
 * Exercises CIniFile from text to tables and back. A table of cases covers each kind of line
 * through ParseText and FormatText, other tests cover the getters' C-style conversions, when
 * SetValue creates sections and keys, SetIntArgs against SetInt, long names, and Trim. A fixture
 * with a temporary folder covers the disk paths: save and reload, a missing or empty file, and a
 * Save that cannot write.
 */
#include "gateclient/config/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/file_util.h"
#include "testing/common/temp_folder.h"

namespace {

// What one file's text becomes once parsed and written back.
struct ParseCase {
  const char* name;
  std::string text;
  // This is FormatText's output, which ends each section with a blank line, so "[s]\nk=v\n" is
  // expected back as "[s]\nk=v\n\n".
  std::string saved;
};

TEST(IniFileTest, EachKindOfLineParsesAndSavesAsExpected) {
  // Some cases hinge on which deciding character comes first. In "a;b=c" the ';' precedes '=', so
  // the line is kept as the comment "b=c". The BOM bytes vanish before a '[', since everything
  // ahead of it is dropped, but they become part of a key's name and land in the unnamed section.
  const ParseCase cases[] = {
      {"comment after ';' keeps its text untrimmed", "; x\n", "; x\n\n"},
      {"'#' comment is written back with ';'", "#x\n", ";x\n\n"},
      {"text before the comment mark is dropped", "junk ;note\n", ";note\n\n"},
      {"section and keys, blanks trimmed", "[s]\n k = v \n", "[s]\nk=v\n\n"},
      {"'=' and ';' after the first '=' belong to the value", "[s]\na=b;c=d\n", "[s]\na=b;c=d\n\n"},
      {"';' before '=' makes a comment", "[s]\na;b=c\n", "[s]\n;b=c\n\n"},
      {"'[' after '=' is a key line", "[s]\nx=[y]\n", "[s]\nx=[y]\n\n"},
      {"comment after a header", "[s] ;note\n", "[s]\n\n"},
      {"section name runs to the last ']', trimmed", "[ a]b ]\n", "[a]b]\n\n"},
      {"lines without a deciding character or bracket pair are lost", "plain\n]a[\n[a\n", ""},
      {"keys before any header land in the empty section", "k=1\n[s]\nj=2\n",
       "[]\nk=1\n\n[s]\nj=2\n\n"},
      {"repeated key overwrites in place", "[s]\na=1\nb=2\na=3\n", "[s]\na=3\nb=2\n\n"},
      {"repeated section: its keys go to the first one", "[a]\nx=1\n[b]\n[a]\n;c\ny=2\n",
       "[a]\n;c\nx=1\ny=2\n\n[b]\n\n[a]\n\n"},
      {"section comments move below the header", "[s]\nk=v\n;late\n", "[s]\n;late\nk=v\n\n"},
      {"CR LF line ends and a last line without LF", "[s]\r\nk=v\r\nj=w", "[s]\nk=v\nj=w\n\n"},
      {"every CR before the LF ends the line", "[s]\nk=a\r\r\n;c\r\r\n", "[s]\n;c\nk=a\n\n"},
      {"a value ends at its last byte neither blank nor CR", "[s]\nk=a\r \r\nj=\rb\n",
       "[s]\nk=a\nj=\rb\n\n"},
      {"empty lines are skipped", "\n\n[s]\n\nk=v\n", "[s]\nk=v\n\n"},
      {"BOM before a header is dropped", "\xEF\xBB\xBF[s]\nk=v\n", "[s]\nk=v\n\n"},
      {"BOM before a key becomes part of its name", "\xEF\xBB\xBFk=v\n", "[]\n\xEF\xBB\xBFk=v\n\n"},
      {"header comments then a blank line", ";one\n;two\n[s]\n", ";one\n;two\n\n[s]\n\n"},
      {"UTF-8 bytes pass unchanged", "[main]\n发送心跳=0\n", "[main]\n发送心跳=0\n\n"},
  };
  // Each case gets a fresh object, so no case sees another's tables, and its name labels any
  // failure.
  for (const ParseCase& c : cases) {
    CIniFile ini;
    ini.ParseText(c.text);
    EXPECT_EQ(ini.FormatText(), c.saved) << c.name;
  }
}

// The value "k = v " is stored as "v". The other keys feed the integer, boolean and double
// conversions below.
TEST(IniFileTest, LookupsAreExactAndGettersFollowCConversions) {
  CIniFile ini;
  ini.ParseText(
      "[main]\n"
      "k = v \n"
      "timedisconn=\n"
      "savepwd=2\n"
      "on=1\n"
      "n=  -42abc\n"
      "big=99999999999\n"
      "text=abc\n"
      "ratio=2.5x\n");
  EXPECT_EQ(ini.GetValue("main", "k", "d"), "v");
  EXPECT_EQ(ini.GetValue("main", " k", "d"), "d");  // names are not trimmed on lookup
  EXPECT_EQ(ini.GetValue("Main", "k", "d"), "d");   // case matters
  EXPECT_EQ(ini.GetValue("none", "k", "d"), "d");

  // Each fallback differs from its expected result, so taking the fallback by mistake would show.
  struct IntCase {
    const char* key;
    int fallback;
    int expected;
  };
  // For "n", the leading blanks are skipped and the conversion stops at the letters, giving -42.
  // For "big", 99999999999 lies beyond int and yields INT_MAX.
  const IntCase ints[] = {
      {"timedisconn", 25, 0},  // present but empty: 0, not the fallback
      {"text", 7, 0},         {"n", 7, -42},
      {"big", 7, 2147483647},  // saturates instead of overflowing
      {"missing", 7, 7},
  };
  for (const IntCase& c : ints)
    EXPECT_EQ(ini.GetInt("main", c.key, c.fallback), c.expected) << c.key;

  EXPECT_FALSE(ini.GetBool("main", "savepwd", true));  // only 1 is true
  EXPECT_TRUE(ini.GetBool("main", "on", false));
  EXPECT_FALSE(ini.GetBool("main", "text", true));
  EXPECT_TRUE(ini.GetBool("main", "missing", true));
  EXPECT_DOUBLE_EQ(ini.GetDouble("main", "ratio", 9.0), 2.5);
  EXPECT_DOUBLE_EQ(ini.GetDouble("main", "missing", 0.125), 0.125);
}

// With create false, an empty table stays empty: SectionCount is still 0.
TEST(IniFileTest, SetValueCreatesOnlyWhenAsked) {
  CIniFile ini;
  EXPECT_FALSE(ini.SetValue(false, "s", "k", "v"));
  EXPECT_EQ(ini.SectionCount(), 0);
  EXPECT_TRUE(ini.SetValue(true, "s", "  k\t", " v "));
  EXPECT_EQ(ini.GetValue("s", "k", ""), " v ");  // key trimmed, value kept as given
  EXPECT_FALSE(ini.SetValue(false, "s", "other", "x"));
  EXPECT_TRUE(ini.SetValue(false, "s", "k", "w"));
  EXPECT_TRUE(ini.SetInt("s", "n", -5));
  // Overwriting k kept its place, and n was appended behind it.
  EXPECT_EQ(ini.FormatText(), "[s]\nk=w\nn=-5\n\n");

  EXPECT_EQ(ini.FindSection("s"), 0);
  EXPECT_EQ(ini.FindSection("t"), -1);
  EXPECT_EQ(ini.FindKey(0, "n"), 1);
  // A section index past the end and -1 both give -1, with no out-of-range access.
  EXPECT_EQ(ini.FindKey(5, "n"), -1);
  EXPECT_EQ(ini.FindKey(-1, "n"), -1);
  EXPECT_FALSE(ini.AddCommentAt(1, "c"));
  EXPECT_FALSE(ini.AddComment("t", "c"));
  // AddSection does not look for an existing name, so a second "s" gets index 1 and its comment
  // goes there.
  EXPECT_EQ(ini.AddSection("s"), 1);  // sections may repeat
  EXPECT_TRUE(ini.AddCommentAt(1, "second"));
  ini.AddHeaderComment(" head");
  // The header comment keeps its leading space after ';' and is followed by one blank line.
  EXPECT_EQ(ini.FormatText(), "; head\n\n[s]\nk=w\nn=-5\n\n[s]\n;second\n\n");
}

TEST(IniFileTest, SetIntArgsStoresAsSetIntDoes) {
  struct Case {
    const char* section;
    const char* key;
    int value;
  };
  // The rows run in order and build on each other, so the second row replaces the value the first
  // one wrote.
  const Case cases[] = {
      {"Rank", "score", 3},       // a new section and key
      {"Rank", " score\t", -17},  // the same key, trimmed, replaced in place
      {"Rank", "best", INT_MIN},  // appended behind it
      {"", "top", INT_MAX},       // the empty section name is a section like any other
      {"Other", "score", 0},      // the same key name in another section
  };
  CIniFile by_value, by_reference;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(by_value.SetIntArgs(c.section, c.key, c.value));
    EXPECT_TRUE(by_reference.SetInt(c.section, c.key, c.value));
    // The fallback 12345 appears in no row, so a key stored under an untrimmed name would show up
    // as a mismatch.
    EXPECT_EQ(by_value.GetInt(c.section, CIniFile::Trim(c.key), 12345), c.value);
  }
  EXPECT_EQ(by_value.FormatText(), by_reference.FormatText());
  // Sections appear in the order they were first created: Rank, then the unnamed one, then Other.
  EXPECT_EQ(by_value.FormatText(),
            "[Rank]\nscore=-17\nbest=-2147483648\n\n[]\ntop=2147483647\n\n[Other]\nscore=0\n\n");
}

// Names and values of hundreds of bytes come back whole, with no fixed-size buffer cutting them.
TEST(IniFileTest, LongNamesAndValuesAreKeptWhole) {
  const std::string key(300, 'k');
  const std::string value(1000, 'v');
  CIniFile ini;
  ini.ParseText("[" + std::string(400, 's') + "]\n" + key + "=" + value + "\n");
  EXPECT_EQ(ini.GetValue(std::string(400, 's'), key, ""), value);
}

TEST(IniFileTest, TrimRemovesOnlySpacesAndTabs) {
  EXPECT_EQ(CIniFile::Trim(" \t a b \t"), "a b");
  EXPECT_EQ(CIniFile::Trim(" \t "), "");
  // CR and LF are not blanks and survive at both ends.
  EXPECT_EQ(CIniFile::Trim("\ra\n"), "\ra\n");
}

// Each test writes into its own temporary folder. The last test also changes that folder's mode.
class IniFileDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    dir_ = folder_.path();
  }
  // A test that made the folder read-only may have stopped before it gave the right back.
  void TearDown() override { ::chmod(dir_.c_str(), 0700); }
  testing_common::TempFolder folder_{"ini_file_test"};
  std::string dir_;
};

TEST_F(IniFileDiskTest, SaveAndReloadRoundTrips) {
  const std::string path = platform::JoinPath(dir_, "account.ini");
  // The file uses CR LF line ends, a '#' comment, a UTF-8 value with blanks around it, and a value
  // holding a second '='. After Load, every CR and blank is gone.
  ASSERT_TRUE(platform::WriteFileAtomic(path, "#c\r\n[main]\r\nlastaccount = 玩家 \r\nk=a=b\r\n"));
  CIniFile first(path);
  ASSERT_TRUE(first.Load());
  ASSERT_TRUE(first.SetValue(true, "main", "savepwd", "1"));
  ASSERT_TRUE(first.Save());

  CIniFile second(path);
  ASSERT_TRUE(second.Load());
  EXPECT_EQ(second.GetValue("main", "lastaccount", ""), "玩家");
  EXPECT_EQ(second.GetValue("main", "k", ""), "a=b");
  EXPECT_TRUE(second.GetBool("main", "savepwd", false));
  // The reloaded text matches the first object's text, so FormatText output parses back to the
  // same tables.
  EXPECT_EQ(second.FormatText(), first.FormatText());
}

// A never-loaded object saves only what was set, with no header comments and no blank line before
// its first section.
TEST_F(IniFileDiskTest, NeverLoadedObjectSavesOnlyWhatWasSet) {
  const std::string path = platform::JoinPath(dir_, "new.ini");
  CIniFile ini(path);
  ini.SetInt("Rank", "score", 3);
  ASSERT_TRUE(ini.Save());
  std::string text;
  ASSERT_TRUE(platform::ReadFile(path, &text));
  EXPECT_EQ(text, "[Rank]\nscore=3\n\n");
}

// A failed Load keeps the value set before it. An empty file loads as true but holds no section,
// so GetInt returns the fallback 4.
TEST_F(IniFileDiskTest, MissingFileLoadsNothingAndKeepsTables) {
  CIniFile ini(platform::JoinPath(dir_, "absent.ini"));
  ini.SetValue(true, "s", "k", "v");
  EXPECT_FALSE(ini.Load());
  EXPECT_EQ(ini.FormatText(), "[s]\nk=v\n\n");

  CIniFile empty(platform::JoinPath(dir_, "empty.ini"));
  ASSERT_TRUE(platform::WriteFileAtomic(empty.file_name(), ""));
  EXPECT_TRUE(empty.Load());
  EXPECT_EQ(empty.GetInt("s", "k", 4), 4);
}

TEST_F(IniFileDiskTest, SaveThatCannotWriteReportsFailureAndKeepsTheOldFile) {
  const std::string path = platform::JoinPath(dir_, "client.ini");
  ASSERT_TRUE(platform::WriteFileAtomic(path, "[main]\nk=old\n"));

  // The target folder does not exist, so Save cannot write and reports false.
  CIniFile into_missing_folder(platform::JoinPath(dir_, "no/such/folder.ini"));
  into_missing_folder.SetValue(true, "s", "k", "v");
  EXPECT_FALSE(into_missing_folder.Save());

  if (::geteuid() != 0) {  // root writes into read-only folders
    // Mode 0500 leaves the folder readable but not writable, so Save cannot create its
    // replacement. The file then keeps its old text, checked below after the mode is restored.
    ASSERT_EQ(::chmod(dir_.c_str(), 0500), 0);
    CIniFile ini(path);
    ASSERT_TRUE(ini.Load());
    ini.SetValue(true, "main", "k", "new");
    EXPECT_FALSE(ini.Save());
    ::chmod(dir_.c_str(), 0700);
    std::string text;
    ASSERT_TRUE(platform::ReadFile(path, &text));
    EXPECT_EQ(text, "[main]\nk=old\n");
  }
}

}  // namespace
