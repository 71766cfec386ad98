#pragma once
// Temporary files and directories: created exclusively and readable only by the owner in $TMPDIR
// (else /tmp), removed when the guard goes out of scope, whichever way the command leaves. A
// temporary file is also removed when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the process
// while it exists.
#include <cstdint>
#include <string>
#include <string_view>

namespace vorl::base {

/// Installs, once, the handler that removes live temporary files when an ending signal
/// arrives (creating the first one does too); a handler that chains to it is installed after.
void removeTempFilesOnSignals();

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

/// A directory "<dir>/<prefix><random>" (mode 0700), removed with all its contents by cleanup()
/// or, at the latest, when the owner goes out of scope.
class TempDir {
 public:
  /// Throws base::Error when the directory cannot be made.
  explicit TempDir(std::string_view prefix);
  ~TempDir();
  TempDir(TempDir&& other) noexcept;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  TempDir& operator=(TempDir&&) = delete;

  const std::string& path() const { return path_; }
  /// Removes the directory and everything in it now; later calls do nothing.
  void cleanup();

 private:
  std::string path_;
};

/// A file being written under a temporary name in the directory of its final place, which it
/// takes only by commit(): until then no one sees a partial file under the final name, and the
/// file is removed when the guard goes (also on the signals TempFile names).
class PendingFile {
 public:
  /// Creates "<dir>/.<name>.XXXXXX.part" open for writing; throws base::Error when it cannot.
  PendingFile(const std::string& dir, std::string_view name);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const std::string& path() const { return path_; }
  /// Appends `bytes`; throws base::Error "write <path>: <reason>" (a full disk).
  void write(std::string_view bytes);
  /// Bytes written so far.
  std::uint64_t size() const { return size_; }
  /// Closes the file and moves it to `target`; an existing `target` is replaced only when
  /// `replace`, else the error is "<target> already exists". Throws base::Error on failure.
  void commit(const std::string& target, bool replace);

 private:
  std::string path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

/// $TMPDIR when set and non-empty, else /tmp.
std::string tempDir();

/// A newly made file and its open descriptor, which the caller closes.
struct OpenFile {
  int fd = -1;
  std::string path;
};

/// Creates "<dir>/<prefix><random><suffix>" exclusively with mode 0600; throws base::Error
/// "open <pattern>: <reason>" when it cannot.
OpenFile createUniqueFile(const std::string& dir, std::string_view prefix, std::string_view suffix);

}  // namespace vorl::base
