/*
 * Checks badbit, plus stdin's error flag when the stream is std::cin itself.
 */
#include "base/stream_read.h"

#include <cstdio>
#include <iostream>

namespace vorl::base {

bool readFailed(const std::istream& in) { return in.bad() || (&in == &std::cin && std::ferror(stdin) != 0); }

}  // namespace vorl::base
