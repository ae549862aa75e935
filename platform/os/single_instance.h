#pragma once
// One running instance of a game per player: the first process to start holds
// an abstract UNIX socket named from the game's instance name and the
// player's folder. A later start finds the name taken, asks the holder to come
// to the front and ends. Abstract sockets vanish with their process, so a
// crashed instance never leaves a stale lock behind.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SingleInstance {
 public:
  // Claims the name made of `instanceName` and `userFolder`. When the name is
  // held by a process of the same user this object is the second instance;
  // when sockets are unavailable, or another user holds the name, it counts
  // as the first (the game runs rather than refusing to start).
  SingleInstance(std::string_view instanceName, std::string_view userFolder);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  bool IsFirst() const { return listener_ >= 0 || holder_ < 0; }

  // Second instance: SendRequest and AwaitAnswer. True when the first
  // instance answered within `timeoutMs`.
  bool AskFirstToComeForward(int timeoutMs);
  // The two halves, for callers that cannot block between them.
  bool SendRequest();
  bool AwaitAnswer(int timeoutMs);

  // First instance: accepts and answers, without blocking, every request
  // that has arrived completely; a request still in transit is kept for the
  // next call. Answers how many came in.
  int TakeComeForwardRequests();

  // The socket's name without its leading NUL: the instance name, '/', and a
  // hash of the folder (a path may be longer than a socket name can be).
  static std::string SocketName(std::string_view instanceName, std::string_view userFolder);

 private:
  struct Connection {
    int fd;
    std::string received;
  };
  // True once the connection is done with (answered, broken or foreign).
  bool Serve(Connection& connection, int& answered);

  int listener_ = -1;  // first instance: the listening socket
  int holder_ = -1;    // second instance: the connection to the first
  std::vector<Connection> pending_;
};

}  // namespace platform
