#pragma once
// Temporary files: created exclusively with mode 0600 in $TMPDIR (else /tmp), removed when the
// guard goes out of scope, whichever way the command leaves.
#include <string>
#include <string_view>

namespace vorl::base {

class TempFile {
 public:
  /// Creates "<dir>/<prefix><random><suffix>"; throws base::Error when it cannot.
  TempFile(std::string_view prefix, std::string_view suffix);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& path() const { return path_; }
  /// Replaces the file's content; throws base::Error on a failed write.
  void write(std::string_view content) const;
  /// Reads the whole file; throws base::Error when it cannot.
  std::string read() const;

 private:
  std::string path_;
};

/// $TMPDIR when set and non-empty, else /tmp.
std::string tempDir();

}  // namespace vorl::base
