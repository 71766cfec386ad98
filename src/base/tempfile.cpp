#include "base/tempfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/error.h"
#include "base/file.h"

namespace vorl::base {
namespace {

Error createError(const std::string& pattern) {
  return Error("open " + pattern + ": " + std::strerror(errno));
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
  if (fd < 0) throw createError(pattern);
  ::close(fd);
  path_ = buf.data();
}

TempFile::~TempFile() { ::unlink(path_.c_str()); }

void TempFile::write(std::string_view content) const { writeFile(path_, content); }

std::string TempFile::read() const { return readFile(path_); }

}  // namespace vorl::base
