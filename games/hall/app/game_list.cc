/*
 * Loads the game list XML into GameRecords and checks a game's listed version against the
 * installed one before a sign-up. LoadGameList builds new records in a local vector and adds any
 * of the four attributes a game element lacks. It writes the document back only when it changed
 * and parsed whole, then swaps the records in and rereads every game's rank file. A file that is
 * missing, or whose root is wrong, returns before anything is replaced. CheckGameVersion clears
 * the record's checked flag and refuses, with a line in the update log, an engname that is not a
 * plain folder name; otherwise, when the listed version is higher, it hands a copy of the record
 * to the updater.
 */
#include "games/hall/app/game_list.h"

#include <charconv>
#include <cstdio>

#include "games/hall/app/version_number.h"
#include "games/hall/text/text_convert.h"
#include "games/hall/update/update_log.h"
#include "gateclient/config/ini_file.h"
#include "platform/clock.h"
#include "platform/decimal_text.h"
#include "platform/file_system.h"
#include "platform/file_util.h"
#include "xmldoc/xml_document.h"

namespace hall {
namespace {

constexpr std::string_view kRootName = "gamelist";
constexpr std::string_view kGameElement = "game";
constexpr std::string_view kVersionKey = "version";

struct GameAttribute {
  std::string_view name;
  std::string_view fallback;
};
// The four attributes every game element is made to carry, each with the value written when it is
// missing; the fallback "0" of gameid reads back as id 0.
constexpr GameAttribute kGameAttributes[] = {
    {"gameid", "0"}, {"gamename", ""}, {"engname", ""}, {"version", ""}};

// An attribute value as the records keep it: ANSI, cut to a path-sized buffer.
std::string ToRecordText(const std::string& utf8) {
  // The buffer bounds the converted text to kGameTextCapacity - 1 bytes; the GBK test shows a run
  // of two-byte characters stopping at 258 bytes rather than splitting one.
  char buffer[kGameTextCapacity];
  Utf8ToAnsi(utf8.c_str(), buffer);
  return buffer;
}

// "gameid" is a decimal u32; anything else reads as 0.
uint32_t ReadGameId(const std::string& text) {
  // Leading whitespace and one '+' are skipped, since from_chars takes no sign. Text after the
  // digits is ignored, so "12x" reads as 12, while "-1", an overflow or no digits give 0.
  size_t i = text.find_first_not_of(" \t\r\n");
  if (i == std::string::npos)
    return 0;
  if (text[i] == '+')
    ++i;
  uint32_t id = 0;
  const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), id);
  (void)end;
  return error == std::errc() ? id : 0;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// One line of a rank file: the name runs to the first blank or '='; the value is the next run of
// non-blank characters after the blanks and '=' that follow the name.
RankEntry ReadRankLine(std::string_view line) {
  RankEntry entry;
  size_t i = 0;
  // Leading blanks and '=' are skipped, so "= 7" gives the name "7" and no value, which reads as
  // 0; an empty line gives an empty name and 0.
  while (i < line.size() && (IsBlank(line[i]) || line[i] == '='))
    ++i;
  const size_t name_start = i;
  while (i < line.size() && !IsBlank(line[i]) && line[i] != '=')
    ++i;
  entry.name = std::string(line.substr(name_start, i - name_start));
  if (entry.name.empty())
    return entry;
  // The value is one run of non-blanks after the separators, so "carol = -3" gives -3. It is read
  // like atoi: "12abc" is 12, and an overflow is clamped to INT32_MAX, as the tests show.
  while (i < line.size() && (IsBlank(line[i]) || line[i] == '='))
    ++i;
  const size_t value_start = i;
  while (i < line.size() && !IsBlank(line[i]))
    ++i;
  entry.value = platform::ReadDecimalLikeAtoi(line.substr(value_start, i - value_start));
  return entry;
}

}  // namespace

bool IsPlainFolderName(std::string_view name) {
  // At most 259 bytes, the size the records are cut to. Bytes at or above 0x80 pass, so multi-byte
  // ANSI names are allowed.
  if (name.empty() || name.size() >= kGameTextCapacity || name == "." || name == "..")
    return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':' || c == '"')
      return false;
  }
  return true;
}

GameList::GameList(std::string program_dir, GameUpdater update_game)
    : program_dir_(std::move(program_dir)), update_game_(std::move(update_game)) {}

GameList& GameList::Instance() {
  // Made on the first call and kept for the rest of the program's run, with no updater.
  static GameList list(platform::WithoutTrailingSlash(platform::GetProgramDir()), nullptr);
  return list;
}

bool GameList::LoadGameList() {
  const std::string path = platform::JoinPath(program_dir_, kGameListFile);
  if (!platform::FileExists(path))
    return false;
  xmldoc::CXmlDocument document;
  // Whether the file parsed whole is judged from status() below. Here only the root matters: a
  // missing root, or one not named exactly "gamelist" (case counts), stops the load before the
  // current list is touched.
  document.Load(path);
  xmldoc::CXmlNode* root = document.root();
  if (root == nullptr || root->GetName() != kRootName)
    return false;

  std::vector<std::unique_ptr<GameRecord>> games;
  bool changed = false;
  // Children that are not "game" elements are skipped and left as they are.
  for (xmldoc::CXmlNode* game : root->children()) {
    if (game == nullptr || game->GetName() != kGameElement)
      continue;
    for (const GameAttribute& attribute : kGameAttributes) {
      if (game->GetAttribute(attribute.name) == nullptr) {
        game->AddAttribute(attribute.name, attribute.fallback);
        changed = true;
      }
    }
    auto record = std::make_unique<GameRecord>();
    // The values are read after the fallbacks were added, so each lookup finds its attribute.
    record->gameId = ReadGameId(game->GetAttributeValue("gameid", "0"));
    record->gameName = ToRecordText(game->GetAttributeValue("gamename"));
    record->engName = ToRecordText(game->GetAttributeValue("engname"));
    record->version = ToRecordText(game->GetAttributeValue("version"));
    games.push_back(std::move(record));
  }
  // A document cut short holds only part of the file: writing it back would lose the rest.
  const bool whole =
      document.status() == xmldoc::kXmlParsed || document.status() == xmldoc::kXmlNoDeclaration;
  if (changed && whole)
    document.Save();

  // The ranks are cleared along with the games, so a game dropped from the list also loses its
  // rank table, and each listed game's file is read again.
  games_ = std::move(games);
  ranks_.clear();
  for (const auto& game : games_)
    LoadRankFile(game->gameId);
  return true;
}

GameRecord* GameList::FindGameRecord(uint32_t gameId) {
  for (const auto& game : games_) {
    if (game->gameId == gameId)
      return game.get();
  }
  return nullptr;
}

void GameList::LoadRankFile(uint32_t gameId) {
  // The name is formatted with "%d", as the files have always been named.
  char name[32];
  std::snprintf(name, sizeof name, "Rank%d.ini", static_cast<int>(gameId));
  std::string text;
  if (!platform::ReadFile(platform::JoinPath(platform::JoinPath(program_dir_, kRankFolder), name),
                          &text)) {
    return;
  }
  std::vector<RankEntry> entries;
  size_t start = 0;
  // Lines end at '\n', with one trailing '\r' removed. Every line, empty ones too, yields an
  // entry, and a last line without a line break is still read. A final '\n' adds no empty entry,
  // because the loop stops at the end of the text.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    entries.push_back(ReadRankLine(line));
    start = end + 1;
  }
  if (!entries.empty())
    ranks_[gameId] = std::move(entries);
}

std::string GameList::InstalledVersion(const GameRecord& game) const {
  // The settings file is <program>/<engName>/<engName>.cfg; its version is cut to 259 bytes like
  // the list's texts.
  const std::string settings =
      platform::JoinPath(platform::JoinPath(program_dir_, game.engName), game.engName + ".cfg");
  CIniFile ini(settings);
  if (!ini.Load())
    return "0";
  std::string version = ini.GetValue(game.engName, std::string(kVersionKey), "0");
  if (version.size() >= kGameTextCapacity)
    version.resize(kGameTextCapacity - 1);
  return version;
}

bool GameList::CheckGameVersion(uint32_t gameId, bool& usable) {
  GameRecord* game = FindGameRecord(gameId);
  if (game == nullptr)
    return false;
  // Cleared first, so a refused game or a failed update never keeps the result of an earlier
  // check.
  game->checked = false;
  if (!IsPlainFolderName(game->engName)) {
    LogRefusedGame(*game);
    usable = false;
    return false;
  }
  // Versions compare by their numeric parts (version_number.h), so "1.10" is above "1.9".
  const uint64_t listed = ReadVersionNumber(game->version);
  const uint64_t installed = ReadVersionNumber(InstalledVersion(*game));
  if (listed > installed) {
    if (!update_game_) {
      usable = false;
      return false;
    }
    // The update runs a modal window whose loop may reach code that reloads the list, so it is
    // given a copy and the record is looked up again afterwards.
    const GameRecord copy = *game;
    const bool ok = update_game_(copy);
    if (GameRecord* still = FindGameRecord(gameId))
      still->checked = ok;
    usable = ok;
    return true;
  }
  // The installed version is equal or newer, so the game is current and no update runs.
  game->checked = true;
  usable = true;
  return false;
}

GameVersionCheck GameList::VersionCheck() {
  // The function captures this, so the list must outlive it.
  return [this](uint32_t game_id, bool& usable) { return CheckGameVersion(game_id, usable); };
}

void GameList::LogRefusedGame(const GameRecord& game) const {
  // The engname is converted from ANSI back to UTF-8 for the log line, which also names the game
  // id.
  UpdateLog log(program_dir_, platform::RealFileSystem(), platform::SystemClock());
  log.Write("游戏目录名无效, 游戏不可用: gameid=" + std::to_string(game.gameId) +
            ", engname=" + AnsiToUtf8(game.engName));
}

}  // namespace hall
