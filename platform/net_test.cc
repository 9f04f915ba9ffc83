#include "platform/net.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// A client connected to a listener on loopback, and the server side it accepted. What the test
// has not closed itself is closed at the end, the client first.
struct LoopbackConnection {
  LoopbackConnection()
      : listener(ListenOnLoopback(&port)),
        client(ConnectToLoopback(port)),
        server(AcceptConnection(listener)) {}
  ~LoopbackConnection() {
    for (int fd : {client, server, listener}) {
      if (fd >= 0)
        CloseSocket(fd);
    }
  }
  void CloseClient(bool reset = false) {
    CloseSocket(client, reset);
    client = -1;
  }
  void CloseServer(bool reset = false) {
    CloseSocket(server, reset);
    server = -1;
  }

  uint16_t port = 0;
  int listener;
  int client;
  int server;
};

TEST(NetTest, SocketsAreCloseOnExec) {
  const int fd = OpenTcpSocket();
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(IsCloseOnExec(fd));
  CloseSocket(fd);

  LoopbackConnection c;
  ASSERT_GE(c.listener, 0);
  EXPECT_NE(c.port, 0);
  EXPECT_TRUE(IsCloseOnExec(c.listener));
  ASSERT_GE(c.client, 0);
  ASSERT_GE(c.server, 0);
  EXPECT_TRUE(IsCloseOnExec(c.client));
  EXPECT_TRUE(IsCloseOnExec(c.server));

  const std::string text = "gate frame bytes";
  ASSERT_TRUE(SendAll(c.client, text.data(), text.size()));
  std::string got(text.size(), '\0');
  ASSERT_TRUE(ReadExact(c.server, got.data(), got.size()));
  EXPECT_EQ(got, text);

  // An orderly close is an end of stream; reading past it fails.
  c.CloseClient();
  char byte;
  EXPECT_EQ(ReadSome(c.server, &byte, 1), 0);
  EXPECT_FALSE(ReadExact(c.server, &byte, 1));
}

TEST(NetTest, ResetIsSeenAsAnError) {
  LoopbackConnection c;
  ASSERT_GE(c.server, 0);
  c.CloseClient(/*reset=*/true);
  char byte;
  EXPECT_LT(ReadSome(c.server, &byte, 1), 0);
}

TEST(NetTest, ReceiveTimeoutEndsABlockingRead) {
  LoopbackConnection c;
  ASSERT_TRUE(SetReceiveTimeout(c.server, 20));
  char byte;
  EXPECT_LT(ReadSome(c.server, &byte, 1), 0);
}

TEST(NetTest, NoDelayIsOffUntilSetAndOnForTheLoopbackHelpers) {
  const int fd = OpenTcpSocket();
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(HasTcpNoDelay(fd));
  EXPECT_TRUE(SetTcpNoDelay(fd));
  EXPECT_TRUE(HasTcpNoDelay(fd));
  CloseSocket(fd);
  EXPECT_FALSE(SetTcpNoDelay(-1));

  LoopbackConnection c;
  EXPECT_TRUE(HasTcpNoDelay(c.client));
  EXPECT_TRUE(HasTcpNoDelay(c.server));
}

TEST(NetTest, SendNowStopsAtAFullBufferAndReportsAReset) {
  LoopbackConnection c;  // a blocking client socket: SendNow must not block on it
  ASSERT_GE(c.server, 0);
  // Small fixed buffers: the socket fills after some tens of KiB instead of growing for MiBs.
  ASSERT_TRUE(SetSocketBuffers(c.client, 16 * 1024, 16 * 1024));
  ASSERT_TRUE(SetSocketBuffers(c.server, 16 * 1024, 16 * 1024));
  const std::string chunk(64 * 1024, 'n');
  long total = 0, n = 0;
  for (int i = 0; i < 1024 && (n = SendNow(c.client, chunk.data(), chunk.size())) > 0; ++i) {
    total += n;
  }
  EXPECT_EQ(n, 0) << "the buffer never filled";
  EXPECT_GT(total, 0);
  EXPECT_LT(total, 1 << 20) << "the buffers grew";
  // The bytes arrive as written, and room made by the reader is taken again.
  SetReceiveTimeout(c.server, 5000);
  std::string got(static_cast<size_t>(total), '\0');
  ASSERT_TRUE(ReadExact(c.server, got.data(), got.size()));
  EXPECT_EQ(got.find_first_not_of('n'), std::string::npos);
  EXPECT_GT(SendNow(c.client, "x", 1), 0);

  c.CloseServer(/*reset=*/true);
  SetReceiveTimeout(c.client, 5000);
  char byte;
  ReadSome(c.client, &byte, 1);  // waits for the reset to arrive
  EXPECT_LT(SendNow(c.client, "x", 1), 0);
}

TEST(NetTest, ReceiveNowTakesWhatHasArrivedAndSeesTheEnd) {
  LoopbackConnection c;  // a blocking server socket: ReceiveNow must not block
  ASSERT_GE(c.server, 0);
  char buffer[16];
  EXPECT_EQ(ReceiveNow(c.server, buffer, sizeof(buffer)), 0);
  ASSERT_TRUE(SendAll(c.client, "abc", 3));
  SetReceiveTimeout(c.server, 5000);
  ASSERT_TRUE(ReadExact(c.server, buffer, 1));  // waits until the bytes are there
  EXPECT_EQ(ReceiveNow(c.server, buffer, sizeof(buffer)), 2);
  EXPECT_EQ(std::string(buffer, 2), "bc");
  c.CloseClient();
  EXPECT_EQ(ReadSome(c.server, buffer, 1), 0);  // waits for the end, which stays readable
  EXPECT_EQ(ReceiveNow(c.server, buffer, sizeof(buffer)), -1);
}

TEST(NetTest, ShutdownEndsTheStreamForBothSides) {
  LoopbackConnection c;
  ASSERT_GE(c.server, 0);
  SetReceiveTimeout(c.server, 5000);
  SetReceiveTimeout(c.client, 5000);
  ShutdownSocket(c.client);
  char byte;
  EXPECT_EQ(ReadSome(c.server, &byte, 1), 0);
  EXPECT_EQ(ReadSome(c.client, &byte, 1), 0);
  EXPECT_LT(SendNow(c.client, "x", 1), 0);
}

TEST(NetTest, EndSendingEndsOneDirectionOnly) {
  LoopbackConnection c;
  ASSERT_GE(c.server, 0);
  SetReceiveTimeout(c.server, 5000);
  SetReceiveTimeout(c.client, 5000);
  ASSERT_TRUE(SendAll(c.server, "reply", 5));
  EndSending(c.server);
  std::string got(5, '\0');
  ASSERT_TRUE(ReadExact(c.client, got.data(), got.size()));
  EXPECT_EQ(got, "reply");
  char byte;
  EXPECT_EQ(ReadSome(c.client, &byte, 1), 0);  // the end of the server's sending
  // The other direction still carries data.
  ASSERT_TRUE(SendAll(c.client, "req", 3));
  got.assign(3, '\0');
  ASSERT_TRUE(ReadExact(c.server, got.data(), got.size()));
  EXPECT_EQ(got, "req");
}

TEST(NetTest, ResolvesLoopbackNamesOnly) {
  uint32_t address = 0;
  ASSERT_TRUE(ResolveIPv4("127.0.0.1", &address));
  EXPECT_EQ(address, htonl(INADDR_LOOPBACK));
  EXPECT_FALSE(ResolveIPv4("", &address));
}

}  // namespace
}  // namespace platform
