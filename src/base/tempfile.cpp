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
#include "base/file.h"

namespace vorl::base {
namespace {

Error createError(const std::string& step, const std::string& pattern) {
  return Error(step + " " + pattern + ": " + std::strerror(errno));
}

}  // namespace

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
  const OpenFile file = createUniqueFile(tempDir(), prefix, suffix);
  ::close(file.fd);
  path_ = file.path;
}

TempFile::~TempFile() { ::unlink(path_.c_str()); }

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

void TempFile::write(std::string_view content) const { writeFile(path_, content); }

std::string TempFile::read() const { return readFile(path_); }

}  // namespace vorl::base
