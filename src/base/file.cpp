/*
 * Reads and writes whole files and creates directory chains with POSIX calls, turning their
 * failures into Errors. fileError takes its reason from errno, so it must run before another call
 * can change that.
 */
#include "base/file.h"

#include <fcntl.h>
#include <sys/stat.h>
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

void writeAll(int fd, const std::string& path, std::string_view content) {
  while (!content.empty()) {
    // write may take only part of the data; the loop goes on with the rest and retries after a
    // signal.
    const ssize_t w = ::write(fd, content.data(), content.size());
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) throw fileError("write", path);
    content.remove_prefix(static_cast<std::size_t>(w));
  }
}

void writeFile(const std::string& path, std::string_view content) {
  // Without O_CREAT a missing file is an error. O_TRUNC empties the file first, so a failed write
  // leaves it incomplete.
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) throw fileError("open", path);
  try {
    writeAll(fd, path, content);
  } catch (const Error&) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) throw fileError("close", path);
}

void makeDirectories(const std::string& path, mode_t mode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return;
    // stat succeeded, so errno holds no reason yet for fileError to report.
    errno = ENOTDIR;
    throw fileError("mkdir", path);
  }
  const auto slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) makeDirectories(path.substr(0, slash), mode);
  // EEXIST covers a directory made by another process since the stat, and "a/b/", whose parent
  // step already made "a/b".
  if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) throw fileError("mkdir", path);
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
      // Built before close, which may overwrite errno.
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
