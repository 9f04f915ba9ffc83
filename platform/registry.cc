/*
 * Keeps a tree of keys, each holding named string or binary values, and stores one tree per root
 * as a line-based text file in a private folder. RegistryKeyNode holds the tree in memory.
 * SerializeRegistryTree and ParseRegistryTree turn it into the file format described below and
 * back. On every query, RegistryStore takes a process mutex and a lock on a sibling ".lock" file,
 * then parses the whole file and answers from that copy. Changes go through Modify, which reads,
 * edits and rewrites the whole file under the same locks; a file that fails to parse is renamed
 * aside and treated as empty.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

#include "platform/file_util.h"
#include "platform/hex_digit.h"

namespace platform {
namespace {

// File layout, one record a line:
//   tarvix-registry 1
//   [Software\Maker]          a key, by its path from the root ("[]" is the root itself)
//   s Name=text               a string value of the key above
//   b Name=00ff               a binary value, in hex
//   end                       the last line; a file without it was cut short
constexpr std::string_view kHeader = "tarvix-registry 1";
// ParseRegistryTree accepts a file only when this line is present and nothing follows it.
constexpr std::string_view kTrailer = "end";
// This separator is not among the escaped characters, so key header lines show paths with it as
// is. NextPart refuses empty parts around it.
constexpr char kSeparator = '\\';
// Owner read and write only, used for the registry file and its lock file; the folder gets
// owner-only access below.
constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

// Names fold to upper case for ordering, as the system registry orders them (so '_' sorts after
// the letters).
char Upper(char c) {
  // Only ASCII a-z fold. Every other byte, including those above 0x7F, compares as it is, so '_'
  // (0x5F) stays above 'Z' (0x5A).
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Control bytes are escaped to keep each record on one line. '%' is escaped to keep escapes
// unambiguous, and '=' so a value name cannot be mistaken for the separator before its data.
bool NeedsEscape(unsigned char c) {
  return c < 0x20 || c == 0x7f || c == '%' || c == '=';
}

// Each escaped byte becomes '%' and two upper-case hex digits. '=' (0x3D) becomes "%3D" and '%'
// becomes "%25", so the name "Odd=%name" is stored as "Odd%3D%25name".
void AppendEscaped(std::string_view text, std::string* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    if (NeedsEscape(c)) {
      out->push_back('%');
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 15]);
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
}

// Reverses AppendEscaped, and fails on a '%' that lacks two hex digits after it, as in a trailing
// "%4". Other bytes are copied as they are.
bool Unescape(std::string_view text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out->push_back(text[i]);
      continue;
    }
    // Positions i+1 and i+2 must lie inside the text: for "%41" (size 3) at i = 0, 2 < 3 passes.
    if (i + 2 >= text.size())
      return false;
    const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0)
      return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

// Reads the binary data SerializeKey writes, two hex digits per byte. An odd length such as "abc"
// fails before anything is written to out.
bool DecodeHex(std::string_view text, std::string* out) {
  if (text.size() % 2)
    return false;
  out->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0)
      return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

// Splits off the first part of a key path. False for an empty or over-long part.
bool NextPart(std::string_view* path, std::string_view* part) {
  // For "a\\b", part is "a", the rest is "b", and the result is true; for "\\lead", the first part
  // is empty, so it fails.
  const size_t sep = path->find(kSeparator);
  *part = path->substr(0, sep);
  *path = sep == std::string_view::npos ? std::string_view() : path->substr(sep + 1);
  // A part of exactly kRegistryMaxKeyName bytes is accepted; one byte more is refused.
  if (part->empty() || part->size() > kRegistryMaxKeyName)
    return false;
  // A separator must be followed by more text, so "trail\\" fails even though "trail" itself is
  // valid.
  return sep == std::string_view::npos || !path->empty();
}

// Writes the key's header, then its values, then each subkey recursively with its path joined by
// the separator. Every key therefore appears even without values, and the parser rebuilds the same
// tree by creating each header path. Recursion depth follows tree depth, which Create keeps within
// kRegistryMaxDepth.
void SerializeKey(const RegistryKeyNode& key, const std::string& path, std::string* out) {
  out->push_back('[');
  AppendEscaped(path, out);
  out->append("]\n");
  // Binary data is written in lower-case hex, two digits per byte: the bytes 0x00 0xFF become
  // "00ff".
  static constexpr char kHex[] = "0123456789abcdef";
  for (const auto& [name, value] : key.values()) {
    out->append(value.type == RegistryValueType::kString ? "s " : "b ");
    AppendEscaped(name, out);
    out->push_back('=');
    if (value.type == RegistryValueType::kString) {
      AppendEscaped(value.data, out);
    } else {
      for (unsigned char c : value.data) {
        out->push_back(kHex[c >> 4]);
        out->push_back(kHex[c & 15]);
      }
    }
    out->push_back('\n');
  }
  for (const auto& [name, subkey] : key.subkeys()) {
    // The root has the empty path, so its children are written as "[Software]" and not
    // "[\\Software]".
    SerializeKey(*subkey, path.empty() ? name : path + kSeparator + name, out);
  }
}

// Any root other than kCurrentUser maps to the local-machine file.
const char* RootFileName(RegistryRoot root) {
  return root == RegistryRoot::kCurrentUser ? "HKEY_CURRENT_USER.reg" : "HKEY_LOCAL_MACHINE.reg";
}

// Holds an exclusive lock on "<file>.lock" while alive (no lock when the folder is missing: then
// there is no file to race on until the first write creates the folder).
class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    // The lock file is created beside the registry file and is never removed. An flock lock
    // belongs to the open descriptor, so closing fd_ in the destructor releases it.
    fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
    if (fd_ >= 0)
      ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

// Compares byte by byte as unsigned values after folding a-z to upper case, and a name that is a
// prefix of the other sorts first. Examples: "10" comes before "9" ('1' < '9'), "Alpha" before
// "alpha2" (five equal bytes, then shorter), and "GAMMA" before "_x" (0x47 < 0x5F).
bool RegistryNameLess::operator()(std::string_view a, std::string_view b) const {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(Upper(a[i]));
    const auto cb = static_cast<unsigned char>(Upper(b[i]));
    if (ca != cb)
      return ca < cb;
  }
  return a.size() < b.size();
}

// Walks one part at a time from this node. An empty path gives this node itself, and a malformed
// path or any missing part gives null. Matching ignores ASCII case, which the store's tests rely
// on.
RegistryKeyNode* RegistryKeyNode::Find(std::string_view path) {
  RegistryKeyNode* key = this;
  std::string_view part;
  while (!path.empty()) {
    if (!NextPart(&path, &part))
      return nullptr;
    const auto it = key->subkeys_.find(part);
    if (it == key->subkeys_.end())
      return nullptr;
    key = it->second.get();
  }
  return key;
}

// Reuses the non-const walk; Find changes nothing, so the cast does not lead to a modification.
const RegistryKeyNode* RegistryKeyNode::Find(std::string_view path) const {
  return const_cast<RegistryKeyNode*>(this)->Find(path);
}

// Returns the key at the path, creating any missing parts. Existing keys are reused under the name
// they were created with, so "K\\Beta" after "K\\beta" returns the "beta" node. An empty path
// returns this node, and depth counts the parts below this node.
RegistryKeyNode* RegistryKeyNode::Create(std::string_view path) {
  // Check the whole path first, so a malformed one creates nothing.
  size_t depth = 0;
  for (std::string_view rest = path, part; !rest.empty();) {
    if (!NextPart(&rest, &part) || ++depth > kRegistryMaxDepth)
      return nullptr;
  }
  RegistryKeyNode* key = this;
  std::string_view part;
  while (!path.empty()) {
    // Cannot fail here, because the checking loop above already accepted every part.
    NextPart(&path, &part);
    auto it = key->subkeys_.find(part);
    if (it == key->subkeys_.end()) {
      it = key->subkeys_.emplace(std::string(part), std::make_unique<RegistryKeyNode>()).first;
    }
    key = it->second.get();
  }
  return key;
}

// Erases the named subkey together with everything below it. The empty path, meaning this node, is
// refused, and so is any path Find rejects. After that check every part is well formed, so
// splitting at the last separator leaves a valid parent path.
bool RegistryKeyNode::Remove(std::string_view path) {
  if (path.empty() || Find(path) == nullptr)
    return false;
  const size_t sep = path.rfind(kSeparator);
  // A path with no separator names a direct child of this node.
  RegistryKeyNode* parent = sep == std::string_view::npos ? this : Find(path.substr(0, sep));
  const std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  if (parent == nullptr || name.empty())
    return false;
  const auto it = parent->subkeys_.find(name);
  if (it == parent->subkeys_.end())
    return false;
  parent->subkeys_.erase(it);
  return true;
}

// An existing value is replaced in place under its stored name, so setting "B" after "b" changes
// the value kept under "b".
void RegistryKeyNode::Set(std::string_view name, RegistryValue value) {
  const auto it = values_.find(name);
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(name), std::move(value));
  }
}

const RegistryValue* RegistryKeyNode::Get(std::string_view name) const {
  const auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

// Returns false when the name is absent, so deleting the same value a second time fails.
bool RegistryKeyNode::RemoveValue(std::string_view name) {
  const auto it = values_.find(name);
  if (it == values_.end())
    return false;
  values_.erase(it);
  return true;
}

// Produces the header line, each key from the root down, and then the trailer, with every line
// ending in '\n'.
std::string SerializeRegistryTree(const RegistryKeyNode& tree) {
  std::string out(kHeader);
  out.push_back('\n');
  SerializeKey(tree, "", &out);
  out.append(kTrailer);
  out.push_back('\n');
  return out;
}

// Accepts only a complete file: the header first, then key and value lines, then the trailer as
// the last line. The result goes into a local tree, and *tree is replaced only on success, so
// after a failure *tree is empty.
bool ParseRegistryTree(std::string_view text, RegistryKeyNode* tree) {
  *tree = RegistryKeyNode();
  RegistryKeyNode parsed;
  RegistryKeyNode* key = nullptr;
  bool header = false, ended = false;
  std::string name, data;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    // A last line without '\n', or any line after the trailer, fails the whole parse.
    if (eol == std::string_view::npos || ended)
      return false;
    const std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol + 1);
    if (!header) {
      if (line != kHeader)
        return false;
      header = true;
    } else if (line == kTrailer) {
      ended = true;
    } else if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // The header "[]" unescapes to the empty path, so Create returns the root. A repeated header
      // reopens the same key instead of failing.
      if (!Unescape(line.substr(1, line.size() - 2), &name))
        return false;
      key = parsed.Create(name);
      if (key == nullptr)
        return false;
    } else if (line.size() >= 2 && (line[0] == 's' || line[0] == 'b') && line[1] == ' ' && key) {
      const std::string_view record = line.substr(2);
      const size_t equals = record.find('=');
      // Names never hold a raw '=' because it is escaped on write, so the first '=' ends the name
      // and any later ones belong to the data.
      if (equals == std::string_view::npos || !Unescape(record.substr(0, equals), &name)) {
        return false;
      }
      const std::string_view encoded = record.substr(equals + 1);
      RegistryValue value;
      value.type = line[0] == 's' ? RegistryValueType::kString : RegistryValueType::kBinary;
      if (!(line[0] == 's' ? Unescape(encoded, &data) : DecodeHex(encoded, &data)))
        return false;
      value.data = std::move(data);
      key->Set(name, std::move(value));
    } else {
      return false;
    }
  }
  if (!ended)
    return false;
  *tree = std::move(parsed);
  return true;
}

RegistryStore::RegistryStore(std::string folder) : folder_(std::move(folder)) {}

std::string RegistryStore::DefaultFolder() {
  // Uses XDG_CONFIG_HOME only when it is absolute. Otherwise it uses $HOME/.config, or
  // "/tmp/.config" when HOME is unset, and "tarvix/registry" is appended either way.
  const char* config = ::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else {
    const char* home = ::getenv("HOME");
    base = JoinPath(home != nullptr ? home : "/tmp", ".config");
  }
  return JoinPath(base, "tarvix/registry");
}

RegistryStore& RegistryStore::User() {
  // One store per process, built on first use, so every caller of User() shares its mutex.
  static RegistryStore store(DefaultFolder());
  return store;
}

std::string RegistryStore::FilePath(RegistryRoot root) const {
  return JoinPath(folder_, RootFileName(root));
}

RegistryFileState RegistryStore::ReadLocked(RegistryRoot root, RegistryKeyNode* tree) {
  *tree = RegistryKeyNode();
  const std::string path = FilePath(root);
  std::string text;
  if (!ReadFile(path, &text)) {
    return FileExists(path) ? RegistryFileState::kDamaged : RegistryFileState::kMissing;
  }
  if (ParseRegistryTree(text, tree))
    return RegistryFileState::kRead;
  // Keep what is there for inspection instead of overwriting it with the next change.
  std::rename(path.c_str(), (path + ".damaged").c_str());
  return RegistryFileState::kDamaged;
}

RegistryFileState RegistryStore::Read(RegistryRoot root, RegistryKeyNode* tree) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A missing folder is reported as kMissing without taking the file lock, whose file could not be
  // opened there; reading creates nothing.
  if (!DirectoryExists(folder_)) {
    *tree = RegistryKeyNode();
    return RegistryFileState::kMissing;
  }
  FileLock file_lock(FilePath(root));
  return ReadLocked(root, tree);
}

// Holds the mutex and the file lock from the read through the write, so changes from callers that
// take the lock apply one after another. The read state is ignored: a missing or damaged file
// starts the edit from an empty tree. If edit returns false, nothing is written, even when the
// tree was changed.
bool RegistryStore::Modify(RegistryRoot root, const std::function<bool(RegistryKeyNode&)>& edit) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!MakeDirectories(folder_, kFolderMode))
    return false;
  FileLock file_lock(FilePath(root));
  RegistryKeyNode tree;
  ReadLocked(root, &tree);
  if (!edit(tree))
    return false;
  return WriteFileAtomic(FilePath(root), SerializeRegistryTree(tree), kFileMode);
}

// Every query reads and parses the whole file and ignores the read state, so a missing or damaged
// file answers as an empty tree.
bool RegistryStore::KeyExists(RegistryRoot root, std::string_view path) {
  RegistryKeyNode tree;
  Read(root, &tree);
  return tree.Find(path) != nullptr;
}

bool RegistryStore::CreateKey(RegistryRoot root, std::string_view path) {
  return Modify(root, [&](RegistryKeyNode& tree) { return tree.Create(path) != nullptr; });
}

bool RegistryStore::SetString(RegistryRoot root, std::string_view path, std::string_view name,
                              std::string_view value) {
  return Modify(root, [&](RegistryKeyNode& tree) {
    // Missing keys on the path are created, so setting a value also creates its key.
    RegistryKeyNode* key = tree.Create(path);
    if (key)
      key->Set(name, RegistryValue{RegistryValueType::kString, std::string(value)});
    return key != nullptr;
  });
}

bool RegistryStore::SetBinary(RegistryRoot root, std::string_view path, std::string_view name,
                              std::string_view bytes) {
  return Modify(root, [&](RegistryKeyNode& tree) {
    RegistryKeyNode* key = tree.Create(path);
    if (key)
      key->Set(name, RegistryValue{RegistryValueType::kBinary, std::string(bytes)});
    return key != nullptr;
  });
}

bool RegistryStore::GetValue(RegistryRoot root, std::string_view path, std::string_view name,
                             RegistryValue* value) {
  RegistryKeyNode tree;
  Read(root, &tree);
  const RegistryKeyNode* key = tree.Find(path);
  const RegistryValue* found = key ? key->Get(name) : nullptr;
  if (found == nullptr)
    return false;
  *value = *found;
  return true;
}

bool RegistryStore::GetString(RegistryRoot root, std::string_view path, std::string_view name,
                              std::string* value) {
  RegistryValue found;
  // A binary value under the name is reported as not found.
  if (!GetValue(root, path, name, &found) || found.type != RegistryValueType::kString) {
    return false;
  }
  *value = std::move(found.data);
  return true;
}

std::vector<std::string> RegistryStore::EnumSubkeys(RegistryRoot root, std::string_view path) {
  RegistryKeyNode tree;
  Read(root, &tree);
  std::vector<std::string> names;
  // Names come in the order of the subkey map, which ignores case, and each keeps the case it was
  // created with.
  if (const RegistryKeyNode* key = tree.Find(path)) {
    for (const auto& entry : key->subkeys())
      names.push_back(entry.first);
  }
  return names;
}

std::vector<std::string> RegistryStore::EnumValues(RegistryRoot root, std::string_view path) {
  RegistryKeyNode tree;
  Read(root, &tree);
  std::vector<std::string> names;
  if (const RegistryKeyNode* key = tree.Find(path)) {
    for (const auto& entry : key->values())
      names.push_back(entry.first);
  }
  return names;
}

// The empty path is refused by Remove, so the root itself can never be deleted.
bool RegistryStore::DeleteKey(RegistryRoot root, std::string_view path) {
  return Modify(root, [&](RegistryKeyNode& tree) { return tree.Remove(path); });
}

bool RegistryStore::DeleteValue(RegistryRoot root, std::string_view path, std::string_view name) {
  return Modify(root, [&](RegistryKeyNode& tree) {
    RegistryKeyNode* key = tree.Find(path);
    return key != nullptr && key->RemoveValue(name);
  });
}

}  // namespace platform
