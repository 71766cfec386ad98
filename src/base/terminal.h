#pragma once
// Whether a standard stream is a terminal.

namespace vorl::base {

/// True when `fd` is a terminal; `whenUnknown` when its status cannot be read.
bool isTerminalFd(int fd, bool whenUnknown);

}  // namespace vorl::base
