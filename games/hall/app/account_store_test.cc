/*
 * Tests AccountStore and its password scrambling. ScramblePassword is pinned to vectors computed
 * with another Blowfish and round-tripped at each length from 0 to 40. UnscramblePassword is fed
 * values that SealRaw builds from the project's own MD5, Blowfish and base64, so a test can seal
 * blocks the store would never write. The fixture puts a registry store and the ini folder in one
 * temporary folder and builds the store over them. Stored reads raw registry values past the
 * store, so a test sees exactly what was written, and writes made through registry_ plant records
 * the store must then read.
 */
#include "games/hall/app/account_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "gateclient/crypto/base64.h"
#include "gateclient/crypto/blowfish.h"
#include "gateclient/crypto/md5.h"
#include "platform/file_util.h"
#include "platform/registry.h"
#include "testing/common/temp_folder.h"

namespace hall {
namespace {

// The root that every raw registry read and write in these tests uses. The store's records are
// expected under kAccountStoreKey there, and FilePath(kUser) is the file whose mode is checked.
constexpr platform::RegistryRoot kUser = platform::RegistryRoot::kCurrentUser;

// The key of one record: KeyOf("10001") is kAccountStoreKey, a backslash and 10001, which is where
// the store keeps the account with id 10001.
std::string KeyOf(const std::string& name) {
  return std::string(kAccountStoreKey) + "\\" + name;
}

// Keeps only the permission bits, so a result compares directly with 0600 or 0700; a failed stat
// gives 0, which matches no expected mode.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Computed with OpenSSL's own Blowfish (libcrypto's BF_set_key and BF_ecb_encrypt, called from a
// few lines of Python), independently of this project's cipher: key = the 32 hex digits of
// MD5("%08x" of the id's low half + "mor39山水之间"), data = password + one zero byte + padding,
// each 4-byte word byte-swapped before and after OpenSSL (which reads words big-endian), base64.
TEST(ScramblePasswordTest, MatchesVectorsComputedWithOpenSsl) {
  // The second id is 2^32 + 7 and its seed is 00000007, since only the low 32 bits count; the
  // third has id 0 and a password with multi-byte characters.
  struct Case {
    uint64_t user_id;
    const char* seed;
    const char* password;
    const char* scrambled;
  } cases[] = {
      {10001, "00002711", "secret99", "YiVPJkcul0izN12CQXCJIg=="},
      {4294967296ull + 7, "00000007", "abcdefg", "rkJ2sEJTTvoW4jKrWi0ZJg=="},
      {0, "00000000", "密码密码12", "faecNM0g0yQKca/D3SoC2Q=="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PasswordSeed(c.user_id), c.seed);
    EXPECT_EQ(ScramblePassword(c.seed, c.password), c.scrambled) << c.password;
    EXPECT_EQ(UnscramblePassword(c.seed, c.scrambled), c.password) << c.password;
  }
}

// The password grows by one letter each round, so every length from 0 to 40 is scrambled, the
// empty password included, and the terminator and padding land at every position of a block.
// Base64 output always comes in whole four-character groups.
TEST(ScramblePasswordTest, EveryLengthRoundTrips) {
  std::string password;
  for (int n = 0; n <= 40; ++n) {
    const std::string stored = ScramblePassword("0badf00d", password);
    EXPECT_EQ(stored.size() % 4, 0u);
    EXPECT_EQ(UnscramblePassword("0badf00d", stored), password) << n;
    password.push_back(static_cast<char>('a' + n % 26));
  }
}

// Base64 of `data` sealed with the store's cipher for `seed` but without the store's terminating
// zero or with padding of the test's choice: what a damaged or hand-edited value may hold.
std::string SealRaw(const std::string& seed, const std::vector<uint8_t>& blocks) {
  // The same key the header describes: the seed and the scrambling text go through MD5, and its 32
  // hex digits are the Blowfish key bytes.
  const std::string material = seed + "mor39山水之间";
  const std::string key = Md5Hex(material.data(), material.size());
  Blowfish cipher;
  cipher.SetKey(reinterpret_cast<const uint8_t*>(key.data()), key.size());
  std::vector<uint8_t> sealed;
  // Only whole 8-byte blocks are sealed and a shorter tail is dropped, so callers pass a multiple
  // of 8 that already holds the padding they want.
  for (size_t i = 0; i + 8 <= blocks.size(); i += 8) {
    // Each half-block is read low byte first and written back the same way, the layout
    // UnscramblePassword reads, as the "ab" case below shows. The top byte is widened to 32 bits
    // before the shift by 24 so that a byte at or above 0x80 is not shifted as a signed int.
    uint32_t l =
        blocks[i] | blocks[i + 1] << 8 | blocks[i + 2] << 16 | uint32_t{blocks[i + 3]} << 24;
    uint32_t r =
        blocks[i + 4] | blocks[i + 5] << 8 | blocks[i + 6] << 16 | uint32_t{blocks[i + 7]} << 24;
    cipher.EncryptBlock(&l, &r);
    for (uint32_t w : {l, r}) {
      for (int b = 0; b < 4; ++b)
        sealed.push_back(static_cast<uint8_t>(w >> (8 * b)));
    }
  }
  std::string text(Base64EncodedSize(sealed.size()), '\0');
  const int n = Base64Encode(text.data(), text.size(), sealed.data(), sealed.size());
  // The count that Base64Encode returns is taken to include a terminator, which the returned text
  // leaves out.
  text.resize(n - 1);
  return text;
}

// Each stored value below must read as an empty password, not as an error or partial text. The
// hand-edited ones break base64: 22 and 21 characters are not whole groups, '=' may only close the
// text, and 16 'A's decode to 12 bytes, which are not whole blocks. The sealed ones decode but end
// in a padding count of 0x55 or 9, both over a block, or in a valid count of 1 with no zero before
// it.
TEST(UnscramblePasswordTest, HostileStoredValuesGiveAnEmptyPassword) {
  const std::string seed = "00002711";
  const std::string good = "YiVPJkcul0izN12CQXCJIg==";
  std::string long_valid;  // valid blocks, longer than any password the store writes
  {
    // 200 bytes of 'x' with the terminator at byte 190 and a whole block of padding count 8 make
    // 208 bytes. Their base64 runs to 280 characters, so the value is refused on length alone.
    std::vector<uint8_t> blocks(200, 'x');
    blocks[190] = 0;
    for (int i = 0; i < 8; ++i)
      blocks.push_back(8);
    long_valid = SealRaw(seed, blocks);
  }
  ASSERT_GT(long_valid.size(), kMaxScrambledText);
  struct Case {
    const char* what;
    std::string stored;
  } cases[] = {
      {"empty", ""},
      {"not base64", "not base64!"},
      {"padding missing", good.substr(0, good.size() - 2)},
      {"cut inside a group", good.substr(0, good.size() - 3)},
      {"a line break after it", good + "\n"},
      {"padding in the middle", "YiVP=cul0izN12CQXCJIg=="},
      {"a third '='", "YiVPJkcul0izN12CQXCJ===="},
      {"12 bytes (not whole blocks)", "AAAAAAAAAAAAAAAA"},
      {"one block of zeros, bad padding", SealRaw(seed, std::vector<uint8_t>(8, 0x55))},
      {"valid padding but no terminating zero",
       SealRaw(seed, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 1})},
      {"padding longer than a block", SealRaw(seed, {'a', 0, 9, 9, 9, 9, 9, 9})},
      {"longer than the store ever writes", long_valid},
      {"another id's key", ScramblePassword("00002712", "secret99")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnscramblePassword(seed, c.stored), "") << c.what;
  }
  // The same value under its own key still reads: the failures above are the data's, not the
  // reader's.
  EXPECT_EQ(UnscramblePassword(seed, good), "secret99");
  // The shortest valid sealing reads as "ab": 'a', 'b', the terminator, and a padding count of 5
  // covering the last five bytes.
  EXPECT_EQ(UnscramblePassword(seed, SealRaw(seed, {'a', 'b', 0, 5, 5, 5, 5, 5})), "ab");
}

class AccountStoreTest : public ::testing::Test {
 protected:
  // folder_ is declared before registry_ and store_, so it exists when their initializers call
  // folder_.Sub. The registry and the ini file get separate subfolders of it.
  AccountStoreTest() : registry_(folder_.Sub("registry")), store_(registry_, folder_.Sub("ini")) {}

  std::vector<UserAccountAndPassword> Load() { return store_.LoadAccountList(); }
  // out keeps "(missing)" when the value is absent, which lets the tests tell a missing value from
  // an empty string.
  std::string Stored(uint64_t id, const char* value) {
    std::string out = "(missing)";
    registry_.GetString(kUser, KeyOf(std::to_string(id)), value, &out);
    return out;
  }

  testing_common::TempFolder folder_{"account_store"};
  platform::RegistryStore registry_;
  AccountStore store_;
};

// A fresh folder has no registry file and no account.ini, so there are no accounts, the last
// account is empty, save-password is off and there is nothing to delete.
TEST_F(AccountStoreTest, AMissingStoreGivesNoAccountsAndDefaults) {
  EXPECT_TRUE(Load().empty());
  EXPECT_EQ(store_.LoadLastAccount(), "");
  EXPECT_FALSE(store_.LoadSavePassword());
  EXPECT_FALSE(store_.DeleteSavedAccount(10001));
}

TEST_F(AccountStoreTest, SavingWithoutThePasswordRemovesTheOneSavedBefore) {
  store_.SaveAccount("player01", "secret99", 10001, true);
  const std::string first = Stored(10001, "UserPassword");
  // Equal to the first OpenSSL vector, since id 10001 gives the seed 00002711.
  EXPECT_EQ(first, "YiVPJkcul0izN12CQXCJIg==");
  // The second login drops the saved password and replaces the account text (here only its case);
  // the record stays under the same id.
  store_.SaveAccount("Player01", "changed88", 10001, false);
  EXPECT_EQ(Stored(10001, "UserAccount"), "Player01");
  EXPECT_EQ(Stored(10001, "UserPassword"), "(missing)");
  store_.SaveAccount("other002", "pass7777", 20002, false);
  EXPECT_EQ(Stored(20002, "UserPassword"), "(missing)");

  const std::vector<UserAccountAndPassword> want = {{"Player01", "", 10001},
                                                    {"other002", "", 20002}};
  // Neither record keeps a password, and the last account is the one from the most recent
  // SaveAccount.
  EXPECT_EQ(Load(), want);
  EXPECT_EQ(store_.LoadLastAccount(), "other002");
}

TEST_F(AccountStoreTest, APasswordIsStoredInTheAnsiCodePageAndCutToItsBuffer) {
  const std::string long_password(200, 'p');
  store_.SaveAccount("player01", long_password, 10001, true);
  ASSERT_EQ(Load().size(), 1u);
  // The 200 bytes are cut to 127 before scrambling, so 127 bytes are what reads back.
  EXPECT_EQ(Load()[0].password, long_password.substr(0, kMaxSavedPasswordBytes));
  store_.SaveAccount("player01", "密码123456", 10001, true);
  EXPECT_EQ(Load()[0].password, "密码123456");  // the ANSI code page here is UTF-8
}

// Records planted past the store. Key names that are not plain decimal ids (text, leading zeros,
// trailing text, overflow, -0) are left out, and so are records whose account is empty, 256 bytes
// long, binary or absent. A 255-byte account is kept, and a record whose password does not
// unscramble, whether a bad string or a binary value, is kept with an empty password.
TEST_F(AccountStoreTest, RecordsThatDoNotReadBackAreLeftOut) {
  store_.SaveAccount("good0001", "secret99", 10001, true);
  auto put = [&](const std::string& name, const std::string& account) {
    ASSERT_TRUE(registry_.SetString(kUser, KeyOf(name), "UserAccount", account)) << name;
  };
  put("abc", "named by text");
  put("007", "leading zeros");
  put("12x", "trailing text");
  put("99999999999999999999", "overflows");
  put("-0", "not how an id is written");
  put("30003", "");
  put("40004", std::string(kMaxSavedAccountBytes + 1, 'a'));
  put("50005", std::string(kMaxSavedAccountBytes, 'b'));
  ASSERT_TRUE(registry_.SetBinary(kUser, KeyOf("60006"), "UserAccount", "binary"));
  ASSERT_TRUE(registry_.CreateKey(kUser, KeyOf("70007")));  // no account at all
  put("80008", "badpass1");
  ASSERT_TRUE(registry_.SetString(kUser, KeyOf("80008"), "UserPassword", "%%%"));
  put("90009", "binpass1");
  ASSERT_TRUE(
      registry_.SetBinary(kUser, KeyOf("90009"), "UserPassword", "YiVPJkcul0izN12CQXCJIg=="));
  put("-5", "negative1");

  // The key "-5" reads as the id 2^64 - 5 and is listed first in the store's key order.
  const std::vector<UserAccountAndPassword> want = {
      {"negative1", "", static_cast<uint64_t>(-5)},
      {"good0001", "secret99", 10001},
      {std::string(kMaxSavedAccountBytes, 'b'), "", 50005},
      {"badpass1", "", 80008},
      {"binpass1", "", 90009},
  };
  EXPECT_EQ(Load(), want);
}

TEST_F(AccountStoreTest, ADamagedStoreReadsAsEmptyAndTakesNewAccounts) {
  // The registry folder must exist before the garbage file is put in place, since the store has
  // written nothing yet.
  ASSERT_TRUE(platform::MakeDirectories(folder_.Sub("registry")));
  ASSERT_TRUE(platform::WriteFileAtomic(registry_.FilePath(kUser), "\x01garbage{{{"));
  // The damaged file reads as no accounts, and the next save replaces it with a readable one.
  EXPECT_TRUE(Load().empty());
  store_.SaveAccount("player01", "secret99", 10001, true);
  ASSERT_EQ(Load().size(), 1u);
  EXPECT_EQ(Load()[0].password, "secret99");
}

TEST_F(AccountStoreTest, DeletingRemovesOnlyThatAccount) {
  store_.SaveAccount("player01", "secret99", 10001, true);
  store_.SaveAccount("player02", "secret98", 10002, true);
  // Id 0 is refused outright; deleting 10001 removes its whole key and leaves 10002 with its
  // password.
  EXPECT_FALSE(store_.DeleteSavedAccount(0));
  EXPECT_TRUE(store_.DeleteSavedAccount(10001));
  EXPECT_FALSE(registry_.KeyExists(kUser, KeyOf("10001")));
  const std::vector<UserAccountAndPassword> want = {{"player02", "secret98", 10002}};
  EXPECT_EQ(Load(), want);
}

TEST_F(AccountStoreTest, IniSettingsReadBackAndTheFilesAreTheUsersOwn) {
  EXPECT_TRUE(store_.SaveSavePassword(1));
  EXPECT_TRUE(store_.LoadSavePassword());
  EXPECT_TRUE(store_.SaveLastAccount("player01"));
  EXPECT_TRUE(store_.LoadSavePassword());  // saving one key keeps the other
  EXPECT_EQ(store_.LoadLastAccount(), "player01");
  // 0, 2 and -1 are all saved, but only 1 reads as true.
  for (int v : {0, 2, -1}) {
    EXPECT_TRUE(store_.SaveSavePassword(v));
    EXPECT_FALSE(store_.LoadSavePassword()) << v;
  }
  // Accounts holding LF or CR are refused, and the file keeps player01.
  EXPECT_FALSE(store_.SaveLastAccount("evil\n[main]\nsavepwd=1"));
  EXPECT_FALSE(store_.SaveLastAccount("evil\r"));
  EXPECT_EQ(store_.LoadLastAccount(), "player01");

  std::string text;
  ASSERT_TRUE(platform::ReadFile(store_.ini_path(), &text));
  EXPECT_NE(text.find("[main]"), std::string::npos);
  EXPECT_NE(text.find("lastaccount=player01"), std::string::npos);
  // account.ini is written with mode 0600 in a folder made with mode 0700.
  EXPECT_EQ(ModeOf(store_.ini_path()), 0600u);
  EXPECT_EQ(ModeOf(folder_.Sub("ini")), 0700u);

  // The registry file the store writes also ends up with mode 0600.
  store_.SaveAccount("player01", "secret99", 10001, true);
  EXPECT_EQ(ModeOf(registry_.FilePath(kUser)), 0600u);
}

TEST_F(AccountStoreTest, AnIniFileWrittenOpenByAnotherProgramBecomesTheUsersOwn) {
  ASSERT_TRUE(platform::MakeDirectories(folder_.Sub("ini")));
  // A file left at 0644 by another writer is replaced whole on the next save, so it becomes 0600
  // and keeps its other key.
  ASSERT_TRUE(platform::WriteFileAtomic(store_.ini_path(), "[main]\nlastaccount=abc\n", 0644));
  EXPECT_EQ(store_.LoadLastAccount(), "abc");
  EXPECT_TRUE(store_.SaveSavePassword(1));
  EXPECT_EQ(ModeOf(store_.ini_path()), 0600u);
  EXPECT_EQ(store_.LoadLastAccount(), "abc");
}

}  // namespace
}  // namespace hall
