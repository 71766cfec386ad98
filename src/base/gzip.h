#pragma once
// gzip decompression of an in-memory buffer.
#include <string>
#include <string_view>

namespace vorl::base {

/// The decompressed bytes; throws base::Error ("gzip: ...") for a bad header or stream.
std::string gunzip(std::string_view compressed);

}  // namespace vorl::base
