/*
 * Implements the whole-file reads, atomic writes, existence checks and path helpers declared in
 * file_util.h. Both reads go through ReadToEnd, which caps how many bytes it keeps;
 * ReadRegularFileAtMost adds a non-blocking open and an fstat check before reading.
 * WriteFileAtomic writes a temporary file next to the target and renames it over the target.
 * MakeDirectories climbs parents with DirName. JoinPath, PathBelow, DirName and
 * WithoutTrailingSlash only work on strings, and ProgramPath reads /proc/self/exe.
 */
#include "platform/file_util.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/write_all.h"

namespace platform {
namespace {

// Reads `fd` to its end into `out`; false on a read error or once `out` would pass `max_bytes`.
bool ReadToEnd(int fd, size_t max_bytes, std::string* out) {
  // `out` is cleared first, so a failed read leaves in it only the part read by this call.
  out->clear();
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0)
      return true;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    // Checked before appending, so `out` never grows past the cap: with a cap of 100, 90 bytes
    // held and 20 more read, 110 > 100 and the read fails.
    if (out->size() + static_cast<size_t>(n) > max_bytes)
      return false;
    out->append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

bool ReadFile(const std::string& path, std::string* out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  // SIZE_MAX leaves the size unlimited.
  const bool ok = ReadToEnd(fd, SIZE_MAX, out);
  ::close(fd);
  return ok;
}

bool ReadRegularFileAtMost(const std::string& path, size_t max_bytes, std::string* out) {
  // Not blocking: opening a pipe for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return false;
  struct stat st {};
  // The cap holds on the read too: the file may have grown since the fstat.
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                  static_cast<uint64_t>(st.st_size) <= max_bytes && ReadToEnd(fd, max_bytes, out);
  ::close(fd);
  return ok;
}

bool WriteFileAtomic(const std::string& path, std::string_view data, mode_t mode) {
  // The temporary file lies in the same folder as `path`, so the rename stays within one
  // filesystem. mkostemp replaces the six X's with a unique suffix.
  std::string tmp = path + ".tmpXXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0)
    return false;
  // mkostemp creates the file with mode 0600, so fchmod sets the requested mode. fsync puts the
  // data on disk before the rename makes `path` point at it.
  bool ok = ::fchmod(fd, mode) == 0 && WriteAllToFile(fd, data) && ::fsync(fd) == 0;
  // close always runs, and its result counts too, since it can report a write error that was held
  // back.
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(tmp.c_str(), path.c_str()) == 0)
    return true;
  ::unlink(tmp.c_str());
  return false;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // stat follows links, so a dangling link gives false.
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectories(const std::string& path, mode_t mode) {
  if (path.empty())
    return false;
  if (DirectoryExists(path))
    return true;
  const std::string parent = DirName(path);
  // Parents are created from the top down: "a/b/c" makes "a", then "a/b", then "a/b/c". The
  // recursion stops at "." or "/".
  if (parent != path && parent != "." && parent != "/" && !MakeDirectories(parent, mode)) {
    return false;
  }
  // EEXIST still counts as success when a folder is there, for example when another process
  // created it first; a file at that path gives false.
  return ::mkdir(path.c_str(), mode) == 0 || (errno == EEXIST && DirectoryExists(path));
}

bool RemoveFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

std::string JoinPath(std::string_view a, std::string_view b) {
  if (a.empty())
    return std::string(b);
  if (b.empty())
    return std::string(a);
  std::string out(a);
  if (out.back() != '/')
    out += '/';
  // Leading slashes of `b` are dropped, so "a" + "/b" gives "a/b", not an absolute "/b".
  while (!b.empty() && b.front() == '/')
    b.remove_prefix(1);
  out += b;
  return out;
}

bool PathBelow(std::string_view folder, std::string_view name, std::string* path, NameOf what) {
  // Backslashes become '/' before the parts are checked, so "main\..\a" is refused like
  // "main/../a".
  std::string relative(name);
  for (char& c : relative) {
    if (c == '\\')
      c = '/';
  }
  if (what == NameOf::kFolder) {
    if (relative.empty()) {
      *path = std::string(folder);
      return true;
    }
    // Only one trailing separator is removed: "res\\\\" becomes "res/", whose empty last part is
    // then refused.
    if (relative.back() == '/')
      relative.pop_back();
  }
  // Every part, the first (an absolute start) and the last included, must name something below.
  size_t start = 0;
  // A leading '/' gives an empty first part and a doubled separator gives an empty middle part;
  // both are refused.
  for (;;) {
    const size_t slash = relative.find('/', start);
    const std::string_view part = std::string_view(relative).substr(
        start, slash == std::string::npos ? slash : slash - start);
    if (part.empty() || part == "." || part == "..")
      return false;
    if (slash == std::string::npos)
      break;
    start = slash + 1;
  }
  *path = JoinPath(folder, relative);
  return true;
}

std::string DirName(std::string_view path) {
  // Trailing slashes are dropped first, so "a/b/" gives "a". The size > 1 check keeps "/" from
  // becoming empty.
  while (path.size() > 1 && path.back() == '/')
    path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos)
    return ".";
  if (slash == 0)
    return "/";
  return std::string(path.substr(0, slash));
}

std::string ProgramPath() {
  char buf[PATH_MAX];
  // readlink writes no terminating NUL; one byte of the buffer is kept back. A result of zero or
  // less gives an empty string.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0)
    return {};
  return std::string(buf, static_cast<size_t>(n));
}

std::string GetProgramDir() {
  const std::string path = ProgramPath();
  // Joining with "/" adds exactly one trailing slash: "/opt/app" gives "/opt/app/", while "/"
  // stays "/" because JoinPath strips the leading slash of the second part.
  return JoinPath(path.empty() ? "." : DirName(path), "/");
}

std::string WithoutTrailingSlash(std::string_view dir) {
  while (dir.size() > 1 && dir.back() == '/')
    dir.remove_suffix(1);
  return std::string(dir);
}

}  // namespace platform
