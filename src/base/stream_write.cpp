#include "base/stream_write.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "base/error.h"

namespace vorl::base {

void writeAll(std::ostream& out, std::string_view text) {
  errno = 0;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  if (out) return;
  // Stdio-backed streams leave the system's reason in errno; other streams give none.
  const int code = errno;
  throw Error(std::string("writing output: ") + (code != 0 ? std::strerror(code) : "stream failed"));
}

}  // namespace vorl::base
