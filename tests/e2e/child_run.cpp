/*
 * Forks a child that sends its result back through a pipe, while the parent collects it until end
 * of file or the deadline, then kills and reaps the child.
 */
#include "child_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

std::optional<std::string> RunInChild(const std::function<std::string()>& work, std::chrono::milliseconds timeout) {
  int pipe[2];
  if (::pipe(pipe) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    // A marker first: an empty answer is an answer too.
    const std::string text = "+" + work();
    // A write may take only part of a long text, so the next one resumes at `at`.
    for (size_t at = 0; at < text.size();) {
      const ssize_t written = ::write(pipe[1], text.data() + at, text.size() - at);
      if (written <= 0) break;
      at += size_t(written);
    }
    ::_exit(0);
  }
  ::close(pipe[1]);
  std::string text;
  bool ended = false;  // the child closed its end: the answer is whole
  if (child > 0) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[256];
    for (;;) {
      // Recomputed each round, so the timeout bounds the whole answer, not each piece.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd ready{pipe[0], POLLIN, 0};
      if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) break;
      const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
      if (got <= 0) {
        // Zero is end of file, which needs the parent's own write end closed too.
        ended = got == 0;
        break;
      }
      text.append(buffer, size_t(got));
    }
    ::kill(child, SIGKILL);  // nothing when it has ended
    ::waitpid(child, nullptr, 0);
  }
  ::close(pipe[0]);
  // A crash also closes the pipe: no bytes gives nothing, while "+" gives an empty answer.
  if (!ended || text.empty() || text.front() != '+') return std::nullopt;
  return text.substr(1);
}
