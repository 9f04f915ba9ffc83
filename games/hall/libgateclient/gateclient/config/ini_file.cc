/*
 * Keeps an ini file as in-memory tables and converts between them and text. Load reads the bytes,
 * and ParseText splits them into lines with their CRs removed. ParseLine then sends each line to
 * AddHeaderComment, AddComment, AddSection or SetValue(create) according to its first deciding
 * character. Lookups go through FindSection and FindKey, which return the first match, and
 * FormatText rebuilds the text that Save writes atomically. section_names_ and sections_ are
 * indexed together and grow only in AddSection.
 */
#include "gateclient/config/ini_file.h"

#include <cstdlib>

#include "platform/decimal_text.h"
#include "platform/file_util.h"

namespace {

// A value ends at its last byte that is neither blank nor CR, since the value is the last thing on
// its line and a CR there would read as part of the line's end once written back.
std::string TrimValue(std::string_view text) {
  // Only the end is cut of CRs; the front then goes through Trim, which removes only blanks. For
  // example, "a\r \r" becomes "a", while "\rb" keeps its leading CR.
  const auto last = text.find_last_not_of(" \t\r");
  return CIniFile::Trim(last == std::string_view::npos ? std::string_view()
                                                       : text.substr(0, last + 1));
}

}  // namespace

// Once a first non-blank byte exists, the last one cannot be npos, so the length is at least 1.
// For example, " \t a b \t" gives "a b". CR and LF are not blanks and stay.
std::string CIniFile::Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// Parsing adds to whatever the tables already hold. When the read fails, nothing is parsed.
bool CIniFile::Load() {
  std::string bytes;
  if (!platform::ReadFile(file_name_, &bytes))
    return false;
  ParseText(bytes);
  return true;
}

void CIniFile::ParseText(std::string_view text) {
  // The section starts out unnamed, so key lines before any header land in a section named "",
  // which SetValue creates.
  std::string current_section;
  while (!text.empty()) {
    // On a last line with no LF, end is npos: substr takes the rest of the text and text becomes
    // empty, which ends the loop.
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Every CR before the LF belongs to the line's end: a CR left at the end of a value or a
    // comment would be lost once the text is written and read again.
    while (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (!line.empty())
      ParseLine(line, &current_section);
  }
}

void CIniFile::ParseLine(std::string_view line, std::string* current_section) {
  // The first of these characters decides what the line is, wherever it stands.
  const auto at = line.find_first_of(";#[=");
  if (at == std::string_view::npos)
    return;
  switch (line[at]) {
    case ';':
    case '#': {
      // Bytes before the mark are dropped, and the text after it is kept untrimmed. For example,
      // "junk ;note" is stored as "note".
      const std::string comment(line.substr(at + 1));
      // Comments count as header comments only while no section exists yet.
      if (sections_.empty()) {
        AddHeaderComment(comment);
      } else {
        AddComment(*current_section, comment);
      }
      return;
    }
    case '[': {
      // The name runs to the last ']', so "[ a]b ]" gives "a]b". Text after that ']' is dropped,
      // as is a line whose ']' is missing or stands before the '['.
      const auto close = line.rfind(']');
      if (close == std::string_view::npos || close < at)
        return;
      *current_section = Trim(line.substr(at + 1, close - at - 1));
      // A repeated header appends a second section of the same name. Its keys still go to the
      // first one, because SetValue finds the first match.
      AddSection(*current_section);
      return;
    }
    default:  // '='
      // Only the first '=' splits the line, so "a=b;c=d" stores the value "b;c=d". The key is
      // trimmed, and the value loses its trailing blanks and CRs.
      SetValue(true, *current_section, Trim(line.substr(0, at)), TrimValue(line.substr(at + 1)));
      return;
  }
}

// Every comment is written with ';', so '#' comments come back as ';'. A section's comments are
// written right after its header, ahead of its keys, wherever they stood in the source. Each
// section ends with a blank line.
std::string CIniFile::FormatText() const {
  std::string out;
  for (const std::string& comment : header_comments_)
    out.append(";").append(comment).append("\n");
  if (!header_comments_.empty())
    out.append("\n");
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    const Section& section = sections_[s];
    out.append("[").append(section_names_[s]).append("]\n");
    for (const std::string& comment : section.comments)
      out.append(";").append(comment).append("\n");
    for (std::size_t k = 0; k < section.keys.size(); ++k) {
      out.append(section.keys[k]).append("=").append(section.values[k]).append("\n");
    }
    out.append("\n");
  }
  return out;
}

bool CIniFile::Save() const {
  return platform::WriteFileAtomic(file_name_, FormatText());
}

// FindKey returns -1 for section index -1, so a missing section needs no check of its own.
const std::string* CIniFile::Find(const std::string& section, const std::string& key) const {
  const int s = FindSection(section);
  const int k = FindKey(s, key);
  if (k < 0)
    return nullptr;
  return &sections_[s].values[k];
}

std::string CIniFile::GetValue(const std::string& section, const std::string& key,
                               const std::string& fallback) const {
  const std::string* value = Find(section, key);
  return value != nullptr ? *value : fallback;
}

int CIniFile::GetInt(const std::string& section, const std::string& key, int fallback) const {
  const std::string* value = Find(section, key);
  // A value that is present always goes through the converter: an empty or non-numeric value gives
  // 0, not the fallback.
  return value != nullptr ? platform::ReadDecimalLikeAtoi(*value) : fallback;
}

bool CIniFile::GetBool(const std::string& section, const std::string& key, bool fallback) const {
  // The fallback is turned into 1 or 0, so a missing key returns it unchanged; any stored value
  // other than 1, such as 2, is false.
  return GetInt(section, key, fallback ? 1 : 0) == 1;
}

double CIniFile::GetDouble(const std::string& section, const std::string& key,
                           double fallback) const {
  const std::string* value = Find(section, key);
  // strtod stops at the first byte that cannot continue a number, so "2.5x" gives 2.5.
  return value != nullptr ? std::strtod(value->c_str(), nullptr) : fallback;
}

bool CIniFile::SetValue(bool create, const std::string& section, const std::string& key,
                        const std::string& value) {
  // Only the key is trimmed; the section name and the value are stored as given.
  const std::string name = Trim(key);
  int s = FindSection(section);
  if (s < 0) {
    if (!create)
      return false;
    s = AddSection(section);
  }
  Section& record = sections_[s];
  const int k = FindKey(s, name);
  if (k >= 0) {
    record.values[k] = value;
    return true;
  }
  if (!create)
    return false;
  // A new key goes behind the section's existing keys, while an existing key keeps its position.
  record.keys.push_back(name);
  record.values.push_back(value);
  return true;
}

bool CIniFile::SetInt(const std::string& section, const std::string& key, int value) {
  return SetValue(true, section, key, std::to_string(value));
}

bool CIniFile::SetIntArgs(std::string section, std::string key, int value) {
  return SetInt(section, key, value);
}

bool CIniFile::AddCommentAt(int index, const std::string& text) {
  // FindSection's -1 fails here, and that is how AddComment reports a missing section.
  if (index < 0 || index >= SectionCount())
    return false;
  sections_[index].comments.push_back(text);
  return true;
}

bool CIniFile::AddComment(const std::string& section, const std::string& text) {
  return AddCommentAt(FindSection(section), text);
}

int CIniFile::FindSection(const std::string& name) const {
  for (std::size_t i = 0; i < section_names_.size(); ++i) {
    if (section_names_[i] == name)
      return static_cast<int>(i);
  }
  return -1;
}

int CIniFile::FindKey(int section, const std::string& name) const {
  if (section < 0 || section >= SectionCount())
    return -1;
  const auto& keys = sections_[section].keys;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == name)
      return static_cast<int>(i);
  }
  return -1;
}

int CIniFile::AddSection(const std::string& name) {
  // Both vectors grow together, keeping their indexes aligned; the new index is the size minus
  // one.
  sections_.emplace_back();
  section_names_.push_back(name);
  return static_cast<int>(sections_.size()) - 1;
}
