#include "platform/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "testing/common/wait_until.h"

namespace platform {
namespace {

void Interrupted(int) {}

TEST(WriteAllToFileTest, WritesEverythingOrReportsTheWriteThatFailed) {
  // A signal that interrupts the write once the pipe is full makes write() return early with
  // what it took; WriteAllToFile goes on from there.
  struct sigaction action {}, old {};
  action.sa_handler = Interrupted;  // no SA_RESTART: the blocked write returns
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &old), 0);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string data(1 << 20, '\0');
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i * 7 + i / 4096);
  const pthread_t writer = ::pthread_self();
  std::string got;
  std::thread reader([&] {
    EXPECT_TRUE(testing_common::WaitUntil([&] {
      int queued = 0;
      return ::ioctl(fds[0], FIONREAD, &queued) != 0 || queued >= ::fcntl(fds[0], F_GETPIPE_SZ);
    })) << "the pipe never filled";
    ::pthread_kill(writer, SIGUSR1);
    char buf[8192];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
      got.append(buf, static_cast<size_t>(n));
  });
  EXPECT_TRUE(WriteAllToFile(fds[1], data));
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  ::sigaction(SIGUSR1, &old, nullptr);
  EXPECT_TRUE(got == data) << got.size() << " of " << data.size() << " bytes";

  // The failed write's errno is what callers report (the file copy returns it).
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full >= 0) {
    errno = 0;
    EXPECT_FALSE(WriteAllToFile(full, "x"));
    EXPECT_EQ(errno, ENOSPC);
    ::close(full);
  }
  errno = 0;
  EXPECT_FALSE(WriteAllToFile(-1, "x"));
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace platform
