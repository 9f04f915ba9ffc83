/*
 * Makes a directory with a unique name using mkdtemp and removes its whole tree in the destructor.
 * PutFile writes a file under a root, making the missing parent folders first.
 */
#include "testing/common/temp_folder.h"

#include <stdlib.h>

#include "platform/file_system.h"
#include "platform/file_tree.h"
#include "platform/file_util.h"

namespace testing_common {
namespace {

std::string TempDirectory() {
  const char* base = ::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  return base != nullptr && *base != '\0' ? base : "/tmp";
}

}  // namespace

TempFolder::TempFolder(std::string_view prefix) : TempFolder(prefix, TempDirectory()) {}

TempFolder::TempFolder(std::string_view prefix, std::string_view parent) {
  std::string pattern = platform::JoinPath(parent, std::string(prefix) + ".XXXXXX");
  // mkdtemp fills in the six X's in place, so it needs the string's writable buffer. On failure
  // path_ stays empty, and the destructor then removes nothing.
  if (::mkdtemp(pattern.data()) != nullptr)
    path_ = pattern;
}

TempFolder::~TempFolder() {
  if (!path_.empty())
    platform::RemoveTree(path_);
}

std::string TempFolder::Sub(std::string_view relative) const {
  return platform::JoinPath(path_, relative);
}

bool PutFile(const std::string& root, std::string_view relative, std::string_view contents,
             int64_t mtime_seconds) {
  platform::FileSystem& fs = platform::RealFileSystem();
  const std::string path = platform::JoinPath(root, relative);
  if (!fs.MakeDirectories(platform::DirName(path)))
    return false;
  int error = 0;
  auto file = fs.CreateFile(path, &error);
  if (file == nullptr || !file->Append(contents) || !file->Close(false))
    return false;
  // A negative time skips the time step, so the result is that of the write alone.
  return mtime_seconds < 0 || fs.SetModifiedTime(path, mtime_seconds);
}

}  // namespace testing_common
