#include "base/tempfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/error.h"

namespace vorl::base {
namespace {

Error fileError(std::string_view what, const std::string& path) {
  return Error(std::string(what) + " " + path + ": " + std::strerror(errno));
}

}  // namespace

std::string tempDir() {
  const char* dir = std::getenv("TMPDIR");
  return (dir != nullptr && *dir != '\0') ? dir : "/tmp";
}

TempFile::TempFile(std::string_view prefix, std::string_view suffix) {
  std::string pattern = tempDir() + "/" + std::string(prefix) + "XXXXXX" + std::string(suffix);
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const int fd = ::mkstemps(buf.data(), static_cast<int>(suffix.size()));  // O_EXCL, mode 0600
  if (fd < 0) throw fileError("creating temporary file", pattern);
  ::close(fd);
  path_ = buf.data();
}

TempFile::~TempFile() { ::unlink(path_.c_str()); }

TempDir::TempDir(std::string_view prefix) {
  std::string pattern = tempDir() + "/" + std::string(prefix) + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw fileError("creating temporary directory", pattern);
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

void TempFile::write(std::string_view content) const {
  const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) throw fileError("open", path_);
  while (!content.empty()) {
    const ssize_t w = ::write(fd, content.data(), content.size());
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {
      const Error e = fileError("write", path_);
      ::close(fd);
      throw e;
    }
    content.remove_prefix(static_cast<std::size_t>(w));
  }
  if (::close(fd) != 0) throw fileError("close", path_);
}

std::string TempFile::read() const {
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw fileError("open", path_);
  std::string content;
  char buf[8192];
  for (;;) {
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      const Error e = fileError("read", path_);
      ::close(fd);
      throw e;
    }
    if (r == 0) break;
    content.append(buf, static_cast<std::size_t>(r));
  }
  ::close(fd);
  return content;
}

}  // namespace vorl::base
