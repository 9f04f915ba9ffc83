// The files of a product the update benchmarks serve from nginx: each file's path in the
// check-list and on disk, its line in the list, and the files written through to the disk.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/file_system.h"
#include "platform/file_util.h"

namespace bench {

// The modified time of every file of the product, in the list and on disk.
inline constexpr int64_t kProductFileTime = 1'600'000'000;

// The check-list path of file i: "data\partNN\fileNNNN.bin".
inline std::string FilePath(int i) {
  char name[64];
  std::snprintf(name, sizeof(name), "data\\part%02d\\file%04d.bin", i % 10, i);
  return name;
}

// A check-list path as a path on disk.
inline std::string ToDisk(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// The check-list line of file i, of `bytes` bytes.
inline std::string ListLine(int i, int64_t bytes) {
  return "<file path=\"" + FilePath(i) + "\" size=\"" + std::to_string(bytes) + "\" ftime=\"" +
         std::to_string(kProductFileTime) + "\" />\n";
}

// Written through to disk, so that no contender competes with the write-back of the product.
inline void PutSynced(const std::string& path, const std::string& contents) {
  platform::FileSystem& fs = platform::RealFileSystem();
  fs.MakeDirectories(platform::DirName(path));
  int error = 0;
  auto file = fs.CreateFile(path, &error);
  if (file != nullptr && file->Append(contents))
    file->Close(true);
  fs.SetModifiedTime(path, kProductFileTime);
}

}  // namespace bench
