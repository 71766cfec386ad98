#pragma once
// A multipart/form-data body of one file, read from disk while it is sent: the file is never
// held in memory whole, and its size is known before the first byte goes out.
#include <cstdint>
#include <string>

#include "api/transport.h"

namespace vorl::api {

class FileForm {
 public:
  /// Opens the regular file `path` for the form field `field`, the part carrying `fileName`;
  /// throws base::Error "open PATH: reason" (or "PATH: not a regular file").
  FileForm(const std::string& path, const std::string& field, const std::string& fileName);
  ~FileForm();
  FileForm(const FileForm&) = delete;
  FileForm& operator=(const FileForm&) = delete;

  /// "multipart/form-data; boundary=...".
  std::string contentType() const;
  /// The whole body; valid while this form lives. A file that shrinks while it is sent is an
  /// error, not a short body.
  BodySource source() const;
  /// Bytes of the file itself.
  std::uint64_t fileSize() const { return fileSize_; }

 private:
  int fd_ = -1;
  std::string path_;
  std::string boundary_;
  std::string head_;  ///< the boundary and the part's headers
  std::string tail_;  ///< the closing boundary
  std::uint64_t fileSize_ = 0;
};

}  // namespace vorl::api
