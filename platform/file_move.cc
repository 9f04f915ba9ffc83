/*
 * Moves, copies and removes files, each returning 0 or an errno value. A move is tried as a
 * rename. When that fails with EXDEV, the source is copied to a dot-named file in the target's
 * folder, keeping mode and times, then renamed over the target, and only then is the source
 * unlinked. Fd closes its descriptor on every early return.
 */
#include "platform/file_move.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "platform/file_util.h"
#include "platform/write_all.h"

namespace platform {
namespace {

// Closes a descriptor on every way out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now, reporting a failed close (which can carry a late write error).
  int Close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

}  // namespace

int CopyFileKeepingTime(const std::string& from, const std::string& to) {
  // O_NOFOLLOW makes a link as source fail with ELOOP instead of copying its target.
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (in.get() < 0) return errno;
  struct stat st;
  if (::fstat(in.get(), &st) != 0) return errno;
  // Only regular files are copied; a folder or device gives EINVAL before the target is created.
  if (!S_ISREG(st.st_mode)) return EINVAL;
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (out.get() < 0) return errno;
  char buf[1 << 16];
  while (true) {
    ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    if (!WriteAllToFile(out.get(), std::string_view(buf, static_cast<size_t>(n))))
      return errno;
  }
  // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type bits.
  if (::fchmod(out.get(), st.st_mode & 07777) != 0) return errno;
  // The times are applied after the last write, because each write moves the modified time.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::futimens(out.get(), times) != 0) return errno;
  if (::fsync(out.get()) != 0) return errno;
  // Close reports an error close returns, so a failure surfacing there is not lost.
  return out.Close();
}

int RenameReplacing(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int MoveFileReplacing(const std::string& from, const std::string& to) {
  int err = RenameReplacing(from, to);
  // Only EXDEV leads to the copy; success or any other error, such as ENOENT, is returned as is.
  if (err != EXDEV) return err;
  static std::atomic<unsigned> serial{0};
  // The temporary lies in the target's folder so the final rename stays on one file system; the
  // process id and a per-process counter keep concurrent moves apart.
  std::string temp = JoinPath(DirName(to), ".move-" + std::to_string(::getpid()) + "-" +
                                                std::to_string(serial.fetch_add(1)));
  err = CopyFileKeepingTime(from, temp);
  if (err == 0) err = RenameReplacing(temp, to);
  // On failure the temporary is unlinked and the source is left untouched.
  if (err != 0) {
    ::unlink(temp.c_str());
    return err;
  }
  // The source goes last, once the target is in place; if unlinking fails, both files exist and
  // the errno is returned.
  return RemoveEntry(from);
}

int RemoveEntry(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int MakeFolder(const std::string& path) {
  return ::mkdir(path.c_str(), 0755) == 0 ? 0 : errno;
}

}  // namespace platform
