#include "base/tempfile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/file.h"

namespace vorl::base {
namespace {

Error createError(const std::string& step, const std::string& pattern) {
  return Error(step + " " + pattern + ": " + std::strerror(errno));
}

// Temporary files that exist right now, for removal when a signal ends the process before
// their guards can run (Ctrl-C during a request, SIGTERM or a hang-up while the editor runs).
// The handler only reads these slots and calls unlink, both safe inside a signal handler.
constexpr std::size_t kLiveSlots = 32;
std::atomic<const char*> liveFiles[kLiveSlots];
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void removeLiveFilesAndDie(int signal) {
  for (auto& slot : liveFiles) {
    if (const char* path = slot.load()) ::unlink(path);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Installs the handler once, for the signals whose default action would end the process; a
// signal the process was started to ignore stays ignored.
void installHandlerOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const int signal : kEndingSignals) {
      struct sigaction current {};
      if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
      struct sigaction handler {};
      handler.sa_handler = removeLiveFilesAndDie;
      sigemptyset(&handler.sa_mask);
      ::sigaction(signal, &handler, nullptr);
    }
  });
}

// Holds the ending signals back in this thread from before a file is created until it is
// recorded: one arriving in between is handled after, when the handler can see the file.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    installHandlerOnce();
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : kEndingSignals) sigaddset(&ending, signal);
    ::pthread_sigmask(SIG_BLOCK, &ending, &previous_);
  }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
  ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

void track(const std::string& path) {
  for (auto& slot : liveFiles) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, path.c_str())) return;
  }
  // More live files than slots: the guard still removes this one on every normal way out.
}

void untrack(const std::string& path) {
  for (auto& slot : liveFiles) {
    const char* mine = path.c_str();
    if (slot.compare_exchange_strong(mine, nullptr)) return;
  }
}

}  // namespace

void removeTempFilesOnSignals() { installHandlerOnce(); }

std::string tempDir() {
  const char* dir = std::getenv("TMPDIR");
  return (dir != nullptr && *dir != '\0') ? dir : "/tmp";
}

OpenFile createUniqueFile(const std::string& dir, std::string_view prefix, std::string_view suffix) {
  std::string pattern = dir + "/" + std::string(prefix) + "XXXXXX" + std::string(suffix);
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const int fd = ::mkstemps(buf.data(), static_cast<int>(suffix.size()));  // O_EXCL, mode 0600
  if (fd < 0) throw createError("open", pattern);
  return {fd, buf.data()};
}

TempFile::TempFile(std::string_view prefix, std::string_view suffix) {
  const EndingSignalsHeld held;
  const OpenFile file = createUniqueFile(tempDir(), prefix, suffix);
  ::close(file.fd);
  path_ = file.path;
  track(path_);
}

TempFile::~TempFile() {
  ::unlink(path_.c_str());
  untrack(path_);
}

TempDir::TempDir(std::string_view prefix) {
  std::string pattern = tempDir() + "/" + std::string(prefix) + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw createError("mkdir", pattern);
  path_ = std::move(pattern);
}

TempDir::TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempDir::~TempDir() { cleanup(); }

void TempDir::cleanup() {
  if (path_.empty()) return;
  std::error_code ignored;  // nothing more to do about a directory that will not go
  std::filesystem::remove_all(path_, ignored);
  path_.clear();
}

PendingFile::PendingFile(const std::string& dir, std::string_view name) {
  const EndingSignalsHeld held;
  const OpenFile file = createUniqueFile(dir, "." + std::string(name) + ".", ".part");
  fd_ = file.fd;
  path_ = file.path;
  track(path_);
}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.empty()) {
    ::unlink(path_.c_str());
    untrack(path_);
  }
}

void PendingFile::write(std::string_view bytes) {
  writeAll(fd_, path_, bytes);
  size_ += bytes.size();
}

void PendingFile::commit(const std::string& target, bool replace) {
  const int fd = std::exchange(fd_, -1);
  // A finished file gets the permissions of any new file, not the private ones of a temporary.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  if (::close(fd) != 0) throw createError("close", path_);
  if (replace) {
    if (::rename(path_.c_str(), target.c_str()) != 0) throw createError("rename " + path_ + " to", target);
  } else if (::link(path_.c_str(), target.c_str()) != 0) {
    // link refuses an existing target atomically; a file system without hard links gets a
    // look and a rename instead
    if (errno == EEXIST) throw Error(target + " already exists");
    if (::access(target.c_str(), F_OK) == 0) throw Error(target + " already exists");
    if (::rename(path_.c_str(), target.c_str()) != 0) throw createError("rename " + path_ + " to", target);
  } else {
    ::unlink(path_.c_str());
  }
  untrack(path_);
  path_.clear();
}

void TempFile::write(std::string_view content) const { writeFile(path_, content); }

std::string TempFile::read() const { return readFile(path_); }

}  // namespace vorl::base
