/*
 * Plays both sides of the single-instance exchange inside one process and one thread. That works
 * because the kernel queues connections and bytes until the holder's next TakeComeForwardRequests,
 * so each test fixes the order of events by the order of its calls. SingleInstance objects stand
 * for cooperating processes, while RawClient sends arbitrary bytes to the same socket to reach the
 * partial, foreign and closed cases.
 */
#include "platform/os/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

using platform::SingleInstance;

// A name no other test process uses.
std::string InstanceName() {
  // The test's own name keeps tests that share a process apart as well.
  return "qv-test-" + std::to_string(::getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

const char* const kFolder = "/home/player/.local/share/The Game";

// A client that speaks raw bytes to the holder of the name.
class RawClient {
 public:
  explicit RawClient(const std::string& name) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    // Must count bytes as MakeAddress does, or connect would look for another abstract name.
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0;
  }
  ~RawClient() { Close(); }
  bool Connected() const { return connected_; }
  void Send(const std::string& bytes) {
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }
  // What the holder sent back, and whether it closed the connection (no wait: it has answered already).
  std::string Received(bool& closed) {
    char buffer[64];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    // The second recv finds out whether an end of stream follows the data; an open connection with
    // nothing to read gives -1, so closed stays false.
    closed = n == 0 || (n > 0 && ::recv(fd_, buffer + n, sizeof buffer - size_t(n), MSG_DONTWAIT) == 0);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

TEST(SingleInstance, OneHolderPerNameAndFolderUntilItEnds) {
  const std::string name = InstanceName();
  auto first = std::make_unique<SingleInstance>(name, kFolder);
  EXPECT_TRUE(first->IsFirst());

  SingleInstance second(name, kFolder);
  EXPECT_FALSE(second.IsFirst());
  // Another player's folder is another game's lock.
  const std::string secondFolder = kFolder + std::string("2");
  SingleInstance otherFolder(name, secondFolder);
  EXPECT_TRUE(otherFolder.IsFirst());

  // Closing the listener frees the name at once, even though second is still connected.
  first.reset();
  SingleInstance next(name, kFolder);
  EXPECT_TRUE(next.IsFirst());
}

TEST(SingleInstance, SecondAsksAndFirstAnswersWithoutBlocking) {
  const std::string name = InstanceName();
  SingleInstance first(name, kFolder);
  EXPECT_EQ(first.TakeComeForwardRequests(), 0);  // nothing waiting: returns at once

  SingleInstance second(name, kFolder);
  ASSERT_TRUE(second.SendRequest());
  EXPECT_EQ(first.TakeComeForwardRequests(), 1);
  EXPECT_TRUE(second.AwaitAnswer(1000));
  EXPECT_EQ(first.TakeComeForwardRequests(), 0);
}

TEST(SingleInstance, AFirstThatDoesNotAnswerLetsTheSecondGiveUp) {
  const std::string name = InstanceName();
  SingleInstance first(name, kFolder);
  SingleInstance second(name, kFolder);
  // A timeout of 0 polls once; first shares this thread and cannot have answered yet.
  EXPECT_FALSE(second.AskFirstToComeForward(0));
  // The request is still served later.
  EXPECT_EQ(first.TakeComeForwardRequests(), 1);
}

TEST(SingleInstance, PartialForeignAndAbandonedConnections) {
  const std::string name = InstanceName();
  SingleInstance first(name, kFolder);
  const std::string socketName = SingleInstance::SocketName(name, kFolder);

  RawClient slow(socketName), foreign(socketName), abandoned(socketName);
  ASSERT_TRUE(slow.Connected() && foreign.Connected() && abandoned.Connected());
  slow.Send("COME FOR");
  foreign.Send("HELLO THERE\n");
  abandoned.Close();
  // Slow has sent 8 of 13 bytes and is kept, foreign fails the comparison, and abandoned reads as
  // end of stream, so none counts.
  EXPECT_EQ(first.TakeComeForwardRequests(), 0);

  bool closed = false;
  EXPECT_EQ(foreign.Received(closed), "");
  EXPECT_TRUE(closed) << "a connection that is not a request is dropped";
  EXPECT_EQ(slow.Received(closed), "");
  EXPECT_FALSE(closed) << "half a request waits for the rest";

  // These 5 bytes complete the 13, joined to the 8 kept in pending_.
  slow.Send("WARD\n");
  EXPECT_EQ(first.TakeComeForwardRequests(), 1);
  EXPECT_EQ(slow.Received(closed), "HERE\n");
  EXPECT_TRUE(closed);
}

TEST(SingleInstance, SocketNameFitsWhateverTheFolder) {
  const std::string longFolder(4000, 'x');
  const std::string name = SingleInstance::SocketName("{3651C1C9-B047-481f-8469-B8C3EDF4D656}", longFolder);
  // 38 characters, a slash and 16 hex digits make 55, well below the limit, since the folder adds
  // a hash of fixed length.
  EXPECT_LT(name.size(), sizeof(sockaddr_un::sun_path) - 1);
  EXPECT_EQ(name.rfind("{3651C1C9-B047-481f-8469-B8C3EDF4D656}/", 0), 0u);
  EXPECT_NE(name, SingleInstance::SocketName("{3651C1C9-B047-481f-8469-B8C3EDF4D656}", longFolder + "y"));
}

}  // namespace
