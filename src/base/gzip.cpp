/*
 * Inflates a gzip buffer held in memory, one 16 KiB block of output at a time, until zlib reports
 * the end of the stream.
 */
#include "base/gzip.h"

#include <zlib.h>

#include "base/error.h"

namespace vorl::base {

std::string gunzip(std::string_view compressed) {
  z_stream zs{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) throw Error("gzip: cannot initialise decompressor");
  struct Guard {
    z_stream* zs;
    ~Guard() { inflateEnd(zs); }
  } guard{&zs};

  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  zs.avail_in = static_cast<uInt>(compressed.size());
  std::string out;
  char buf[16384];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      // The input was handed over up front, so a lack of progress means it stopped too early.
      if (rc == Z_BUF_ERROR) throw Error("gzip: unexpected end of data");
      throw Error(std::string("gzip: ") + (zs.msg != nullptr ? zs.msg : "invalid data"));
    }
    out.append(buf, sizeof buf - zs.avail_out);
  }
  return out;
}

}  // namespace vorl::base
