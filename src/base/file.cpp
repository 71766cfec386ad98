#include "base/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/error.h"

namespace vorl::base {
namespace {

Error fileError(std::string_view what, const std::string& path) {
  return Error(std::string(what) + " " + path + ": " + std::strerror(errno));
}

}  // namespace

void writeFile(const std::string& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) throw fileError("open", path);
  while (!content.empty()) {
    const ssize_t w = ::write(fd, content.data(), content.size());
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {
      const Error e = fileError("write", path);
      ::close(fd);
      throw e;
    }
    content.remove_prefix(static_cast<std::size_t>(w));
  }
  if (::close(fd) != 0) throw fileError("close", path);
}

std::string readFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw fileError("open", path);
  std::string content;
  char buf[8192];
  for (;;) {
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      const Error e = fileError("read", path);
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
