/*
 * Runs a loopback HTTP server on one background thread that answers each accepted connection with
 * the same fixed reply and keeps the head of every request it read. Start opens the listener and
 * returns null if that fails; the constructor then starts the thread in Serve. The destructor sets
 * stopping_ under mutex_, connects once so the blocked accept returns, joins the thread and only
 * then closes the listener. Requests copies the stored heads under the same mutex that Serve
 * appends them with.
 */
#include "testing/update_server/canned_http_server.h"

#include "platform/net.h"

namespace update_server {
namespace {

// Receive timeout per connection, so a client that never ends its head does not stall the server.
constexpr int kReadTimeoutMs = 2000;
constexpr size_t kMaxRequestBytes = 64 * 1024;

}  // namespace

std::unique_ptr<CannedHttpServer> CannedHttpServer::Start(std::string reply) {
  uint16_t port = 0;
  const int listener = platform::ListenOnLoopback(&port);
  if (listener < 0)
    return nullptr;
  return std::unique_ptr<CannedHttpServer>(new CannedHttpServer(listener, port, std::move(reply)));
}

CannedHttpServer::CannedHttpServer(int listener, uint16_t port, std::string reply)
    : listener_(listener), port_(port), reply_(std::move(reply)) {
  thread_ = std::thread([this] { Serve(); });
}

CannedHttpServer::~CannedHttpServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // Wakes the blocking accept.
  const int fd = platform::ConnectToLoopback(port_);
  if (fd >= 0)
    platform::CloseSocket(fd);
  thread_.join();
  platform::CloseSocket(listener_);
}

void CannedHttpServer::Serve() {
  for (;;) {
    const int fd = platform::AcceptConnection(listener_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Checked after accept returns, so the destructor's wake-up connection is closed unanswered
      // and not logged as a request.
      if (stopping_) {
        if (fd >= 0)
          platform::CloseSocket(fd);
        return;
      }
    }
    if (fd < 0)
      continue;
    platform::SetReceiveTimeout(fd, kReadTimeoutMs);
    std::string head;
    char buffer[4096];
    // The size check runs before each read, so the head can exceed kMaxRequestBytes by up to one
    // buffer, 4095 bytes.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestBytes) {
      const long n = platform::ReadSome(fd, buffer, sizeof(buffer));
      if (n <= 0)
        break;
      head.append(buffer, static_cast<size_t>(n));
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // When no blank line arrived, because of a timeout, a closed peer or the size cap, find
      // gives npos and the whole text read is kept.
      requests_.push_back(head.substr(0, head.find("\r\n\r\n")));
    }
    platform::SendAll(fd, reply_.data(), reply_.size());
    platform::CloseSocket(fd);
  }
}

std::string CannedHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

std::vector<std::string> CannedHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

}  // namespace update_server
