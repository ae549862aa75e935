/*
 * Claims a per-user lock by binding an abstract socket, then carries a fixed request and answer
 * between its holder and later starts. The constructor leaves listener_ open, holder_ open or
 * neither, and the other methods test those descriptors to see whether they have work. The asking
 * side must call SendRequest before AwaitAnswer. The holding side must keep calling
 * TakeComeForwardRequests, because connections are accepted and read nowhere else; unfinished
 * requests wait in pending_ between calls.
 */
#include "platform/os/single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

constexpr char kRequest[] = "COME FORWARD\n";
constexpr char kAnswer[] = "HERE\n";
constexpr size_t kMaxPending = 8;  // a client that never finishes cannot pile up descriptors

// sun_path with a leading NUL: the abstract namespace.
socklen_t MakeAddress(const std::string& name, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  size_t length = std::min(name.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, name.data(), length);
  // Each byte inside this length is part of an abstract name, zeros included, so passing the full
  // structure size would name a different socket.
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Connects to the holder of the name: 1 connected (fd set), 0 nobody holds
// it, -1 it cannot be reached.
int ConnectTo(const sockaddr_un& address, socklen_t length, int& fd) {
  fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return 1;
  // Saved first because close may overwrite errno.
  int error = errno;
  Close(fd);
  return error == ECONNREFUSED ? 0 : -1;
}

}  // namespace

std::string SingleInstance::SocketName(std::string_view instanceName, std::string_view userFolder) {
  uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
  // The unsigned char keeps bytes above 0x7F from sign-extending into the upper bits of the hash.
  for (unsigned char c : userFolder) hash = (hash ^ c) * 0x100000001b3ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(instanceName) + "/" + hex;
}

SingleInstance::SingleInstance(std::string_view instanceName, std::string_view userFolder) {
  sockaddr_un address;
  socklen_t length = MakeAddress(SocketName(instanceName, userFolder), address);
  // Twice: a holder that ends between our bind and our connect frees the name.
  for (int attempt = 0; attempt < 2; ++attempt) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return;
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
      if (::listen(listener_, static_cast<int>(kMaxPending)) != 0) Close(listener_);
      return;
    }
    int error = errno;
    Close(listener_);
    if (error != EADDRINUSE) return;
    // 0 goes round to bind again; -1 leaves both descriptors at -1, which IsFirst counts as first.
    int reached = ConnectTo(address, length, holder_);
    if (reached < 0) return;
    if (reached > 0) {
      // Another user's process is no instance of ours: run without the lock.
      if (!SameUser(holder_)) Close(holder_);
      return;
    }
  }
}

SingleInstance::~SingleInstance() {
  for (Connection& connection : pending_) Close(connection.fd);
  Close(listener_);
  Close(holder_);
}

bool SingleInstance::AskFirstToComeForward(int timeoutMs) { return SendRequest() && AwaitAnswer(timeoutMs); }

bool SingleInstance::SendRequest() {
  if (holder_ < 0) return false;
  size_t size = sizeof kRequest - 1;
  // MSG_NOSIGNAL makes a holder that has ended show as a failed send instead of a SIGPIPE that
  // would kill this process.
  return ::send(holder_, kRequest, size, MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(size);
}

bool SingleInstance::AwaitAnswer(int timeoutMs) {
  if (holder_ < 0) return false;
  std::string received;
  const size_t size = sizeof kAnswer - 1;
  while (received.size() < size) {
    pollfd waiting{holder_, POLLIN, 0};
    if (::poll(&waiting, 1, timeoutMs) <= 0) return false;
    char buffer[16];
    // Asks for no more than the rest of the 5 bytes, so the loop cannot read past the answer.
    ssize_t n = ::recv(holder_, buffer, std::min(sizeof buffer, size - received.size()), MSG_DONTWAIT);
    if (n <= 0) return false;
    received.append(buffer, static_cast<size_t>(n));
  }
  return received == kAnswer;
}

int SingleInstance::TakeComeForwardRequests() {
  if (listener_ < 0) return 0;
  for (;;) {
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // The listener is non-blocking, so an empty queue fails here and ends the loop.
    if (fd < 0) break;
    if (!SameUser(fd)) {
      ::close(fd);
      continue;
    }
    if (pending_.size() == kMaxPending) {
      Close(pending_.front().fd);
      pending_.erase(pending_.begin());
    }
    pending_.push_back({fd, {}});
  }
  int answered = 0;
  // Erasing moves the next connection into slot i, so i advances only past those that stay.
  for (size_t i = 0; i < pending_.size();) {
    if (Serve(pending_[i], answered)) {
      Close(pending_[i].fd);
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  return answered;
}

bool SingleInstance::Serve(Connection& connection, int& answered) {
  const size_t size = sizeof kRequest - 1;
  while (connection.received.size() < size) {
    char buffer[16];
    ssize_t n = ::recv(connection.fd, buffer, std::min(sizeof buffer, size - connection.received.size()), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;  // the rest is still on its way
    if (n <= 0) return true;
    connection.received.append(buffer, static_cast<size_t>(n));
    // All bytes so far must begin the request: "COME FOR" waits for more, while "HELLO" is dropped
    // at once.
    if (connection.received.compare(0, connection.received.size(), kRequest, connection.received.size()) != 0)
      return true;  // not our request
  }
  // Counted before the answer goes out, so a complete request counts even if its client has since
  // gone.
  ++answered;
  ::send(connection.fd, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  return true;
}

}  // namespace platform
