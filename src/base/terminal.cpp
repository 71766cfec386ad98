#include "base/terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vorl::base {

bool isTerminalFd(int fd, bool whenUnknown) {
  if (::isatty(fd) == 1) return true;
  // ENOTTY: a file, pipe or device that is not a terminal; anything else: status unreadable.
  return errno == ENOTTY || errno == EINVAL ? false : whenUnknown;
}

}  // namespace vorl::base
