/*
 * Runs a child process to its end and reports its output and how it finished. runProcess sets up
 * pipes and redirections, spawns the child, lets exchange() feed and drain the pipes until they
 * close, and only then waits for the exit status. Failures before the child runs are returned in
 * `startError` rather than thrown, and ProcessResult::error() turns any outcome into an Error.
 */
#include "base/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/utf8.h"

extern char** environ;

namespace vorl::base {
namespace {

// Owns both ends of a pipe, with -1 marking an end that is closed or was never opened, so early
// returns leak nothing and closing twice is harmless.
struct Pipe {
  int fds[2] = {-1, -1};
  ~Pipe() { closeBoth(); }
  void closeBoth() {
    closeEnd(0);
    closeEnd(1);
  }
  void closeEnd(int i) {
    if (fds[i] >= 0) ::close(fds[i]);
    fds[i] = -1;
  }
};

std::vector<std::string> childEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // The key keeps its '=', so an extra "PATH=..." replaces PATH but not PATHEXT.
    const auto key = entry.substr(0, entry.find('=') + 1);
    bool overridden = false;
    for (const auto& x : extra) overridden = overridden || std::string_view(x).substr(0, key.size()) == key;
    if (!overridden) env.emplace_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The pointers refer into `strings`, which must outlive the result and stay unchanged; the closing
// null ends the list as exec requires.
std::vector<char*> cStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Writes `input` to the child and drains its output pipes in one poll loop, so a child that
// writes a lot before reading cannot block us (or the other way round).
void exchange(int inFd, std::string_view input, int outFd, std::string& out, int errFd, std::string& err) {
  std::size_t written = 0;
  // With nothing to send, closing at once lets the child see end of input.
  if (inFd >= 0 && input.empty()) {
    ::close(inFd);
    inFd = -1;
  }
  // POLLOUT promises room for some bytes, not for all of them. A blocking write of a large input
  // could stall while the child waits for us to drain its output.
  if (inFd >= 0) ::fcntl(inFd, F_SETFL, ::fcntl(inFd, F_GETFL) | O_NONBLOCK);
  char buf[16384];
  while (inFd >= 0 || outFd >= 0 || errFd >= 0) {
    pollfd fds[3];
    nfds_t n = 0;
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < n; ++i) {
      // Hang-ups and errors count too: the read or write below then reports them and the
      // descriptor gets closed.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inFd) {
        const ssize_t w = ::write(inFd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
          ::close(inFd);  // a child that stopped reading (EPIPE) just gets no more input
          inFd = -1;
        }
        continue;
      }
      // A reference, so that setting it to -1 below removes the stream from the next round.
      int& fd = fds[i].fd == outFd ? outFd : errFd;
      std::string& sink = fds[i].fd == outFd ? out : err;
      const ssize_t r = ::read(fd, buf, sizeof buf);
      if (r > 0) {
        sink.append(buf, static_cast<std::size_t>(r));
      } else if (r == 0 || errno != EINTR) {
        ::close(fd);
        fd = -1;
      }
    }
  }
}

}  // namespace

// A failed start outranks a signal, which outranks the exit status. A child killed by SIGKILL
// typically gives "signal: killed".
Error ProcessResult::error() const {
  if (!startError.empty()) return Error(startError);
  if (signal != 0) {
    std::string name = ::strsignal(signal);
    if (!name.empty()) name[0] = toLowerAscii(name[0]);
    return Error("signal: " + name);
  }
  return Error("exit status " + std::to_string(exitStatus), exitStatus);
}

ProcessResult runProcess(const ProcessSpec& child) {
  ProcessResult result;
  if (child.argv.empty()) {
    result.startError = "no program to run";
    return result;
  }
  // Inheriting standard input wins over a given `input`, which is then ignored.
  const bool feedInput = !child.inheritStdin && child.input.has_value();
  Pipe in, out, err;
  // Close-on-exec keeps the original descriptors out of the child; the copies made by dup2 stay
  // open. Otherwise the child would hold the write end of its own input and never see it end.
  if ((feedInput && ::pipe2(in.fds, O_CLOEXEC) != 0) ||
      (child.out == StreamMode::Capture && ::pipe2(out.fds, O_CLOEXEC) != 0) ||
      (child.err == StreamMode::Capture && ::pipe2(err.fds, O_CLOEXEC) != 0)) {
    result.startError = std::string("creating pipe: ") + std::strerror(errno);
    return result;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (feedInput) {
    posix_spawn_file_actions_adddup2(&actions, in.fds[0], 0);
  } else if (!child.inheritStdin) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  // Any other mode adds no action, so the child shares our stream.
  const auto redirect = [&](StreamMode mode, Pipe& p, int target) {
    if (mode == StreamMode::Capture) posix_spawn_file_actions_adddup2(&actions, p.fds[1], target);
    if (mode == StreamMode::Discard) posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0);
  };
  redirect(child.out, out, 1);
  redirect(child.err, err, 2);
  if (!child.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, child.dir.c_str());

  // The child starts with default dispositions even while we ignore SIGINT around an editor.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  // Spawning takes non-const pointers, so it gets copies that live until the call returns.
  std::vector<std::string> argvStrings = child.argv;
  std::vector<std::string> envStrings = childEnvironment(child.extraEnv);
  auto argv = cStrings(argvStrings);
  auto envp = cStrings(envStrings);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The error comes as the return value, not through errno.
  if (rc != 0) {
    result.startError = rc == ENOENT ? "exec: \"" + child.argv[0] + "\": executable file not found in $PATH"
                                     : "exec: \"" + child.argv[0] + "\": " + std::strerror(rc);
    return result;
  }
  // Our copies of the child's ends must go before the exchange: while we held a write end, reading
  // the output would never reach its end.
  in.closeEnd(0);
  out.closeEnd(1);
  err.closeEnd(1);

  // A child that exits without reading its input must not kill us with SIGPIPE.
  sigset_t pipeMask, oldMask;
  // Blocked only after the spawn, since the child would inherit the mask.
  sigemptyset(&pipeMask);
  sigaddset(&pipeMask, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeMask, &oldMask);
  // Output ends when the last holder of the write end closes it, so a background process started
  // by the child can prolong this.
  exchange(in.fds[1], feedInput ? std::string_view(*child.input) : std::string_view(), out.fds[0], result.out,
           err.fds[0], result.err);
  in.fds[1] = out.fds[0] = err.fds[0] = -1;  // closed by exchange
  timespec zero{0, 0};
  // Takes any pending SIGPIPE off the queue without waiting, because restoring the mask would
  // deliver it.
  while (sigtimedwait(&pipeMask, nullptr, &zero) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);

  int status = 0;
  // Waiting comes after draining, as a child blocked on a full pipe would never exit.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace vorl::base
