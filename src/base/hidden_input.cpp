#include "base/hidden_input.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "base/error.h"
#include "base/terminal.h"

namespace vorl::base {
namespace {

// The terminal's settings while echo is off, for the signal handler to put back.
struct termios savedTerminal;
int savedFd = -1;

void restoreAndReraise(int sig) {
  if (savedFd >= 0) ::tcsetattr(savedFd, TCSANOW, &savedTerminal);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

/// Echo off for its lifetime; an interrupt or hang-up in between restores it before dying.
class EchoOff {
 public:
  explicit EchoOff(int fd) : fd_(fd) {
    if (::tcgetattr(fd, &savedTerminal) != 0) return;
    struct termios quiet = savedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    savedFd = fd;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) previous_[index(sig)] = std::signal(sig, restoreAndReraise);
    active_ = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) ::tcsetattr(fd_, TCSANOW, &savedTerminal);
    savedFd = -1;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      if (previous_[index(sig)] != nullptr) std::signal(sig, previous_[index(sig)]);
    }
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  static int index(int sig) { return sig == SIGINT ? 0 : sig == SIGTERM ? 1 : sig == SIGHUP ? 2 : 3; }
  int fd_;
  bool active_ = false;
  void (*previous_[4])(int) = {nullptr, nullptr, nullptr, nullptr};
};

/// Reads until the end of input or, with `oneLine`, the first line break (kept).
std::string readFrom(int fd, bool oneLine) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, oneLine ? 1 : sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Error(std::string("reading standard input: ") + std::strerror(errno));
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (oneLine && text.back() == '\n') break;
  }
  ::explicit_bzero(buffer, sizeof buffer);
  return text;
}

}  // namespace

std::string readHidden(int fd, std::ostream& out, std::string_view prompt) {
  std::string value;
  if (isTerminalFd(fd, false)) {
    // Echo goes off before the prompt shows, so nothing typed after it can appear. The prompt
    // goes to the terminal itself, where the answer is typed, whatever standard error is.
    EchoOff quiet(fd);
    if (::write(fd, prompt.data(), prompt.size()) != static_cast<ssize_t>(prompt.size())) out << prompt << std::flush;
    value = readFrom(fd, true);
  } else {
    value = readFrom(fd, false);
  }
  if (!value.empty() && value.back() == '\n') {
    value.pop_back();
    if (!value.empty() && value.back() == '\r') value.pop_back();
  }
  return value;
}

}  // namespace vorl::base
