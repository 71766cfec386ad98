/*
 * Builds a multipart body from three consecutive stretches: a head in memory, the file on disk and
 * a tail in memory. The constructor opens and measures the file and prepares both texts, so the
 * total size is fixed before sending. source() returns a reader that maps any offset onto these
 * stretches and keeps no position of its own.
 */
#include "api/upload_form.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "base/error.h"

namespace vorl::api {
namespace {

/// A boundary that no file is likely to contain: 32 random hex digits after a fixed prefix.
std::string newBoundary() {
  std::random_device random;
  std::string out = "vorl-";
  static constexpr char kHex[] = "0123456789abcdef";
  // Each digit carries four random bits, 128 in all.
  for (int i = 0; i < 32; ++i) out += kHex[random() % 16];
  return out;
}

/// A file name fit for a quoted header parameter, escaped as browsers do: '"', CR and LF.
std::string quotedName(const std::string& name) {
  // A raw quote would end the parameter early and a line break would start a new header line; a"b
  // becomes a%22b.
  std::string out;
  for (char c : name) {
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

// Reads errno, so call it before anything else can change that.
std::string reason() { return std::strerror(errno); }

}  // namespace

FileForm::FileForm(const std::string& path, const std::string& field, const std::string& fileName)
    : path_(path), boundary_(newBoundary()) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw base::Error("open " + path + ": " + reason());
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    // The destructor does not run when a constructor throws, so the descriptor is closed by hand
    // here.
    const std::string why = S_ISDIR(info.st_mode) ? "is a directory" : "not a regular file";
    ::close(fd_);
    throw base::Error(path + ": " + why);
  }
  // Bytes appended to the file after this point are not sent.
  fileSize_ = static_cast<std::uint64_t>(info.st_size);
  head_ = "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + quotedName(field) +
          "\"; filename=\"" + quotedName(fileName) + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
  tail_ = "\r\n--" + boundary_ + "--\r\n";
}

FileForm::~FileForm() {
  if (fd_ >= 0) ::close(fd_);
}

std::string FileForm::contentType() const { return "multipart/form-data; boundary=" + boundary_; }

BodySource FileForm::source() const {
  const std::uint64_t total = head_.size() + fileSize_ + tail_.size();
  // With a head of 150 bytes, a read of 100 at offset 140 takes 10 bytes from the head and then 90
  // from the start of the file. The lambda holds this form's pointer, not a copy.
  return {total, [this, total](std::uint64_t offset, char* buffer, std::size_t count) -> std::size_t {
            std::size_t done = 0;
            while (done < count && offset < total) {
              if (offset < head_.size()) {
                const std::size_t n = std::min<std::uint64_t>(count - done, head_.size() - offset);
                std::memcpy(buffer + done, head_.data() + offset, n);
                done += n;
                offset += n;
              } else if (offset < head_.size() + fileSize_) {
                const std::uint64_t at = offset - head_.size();
                const std::size_t want = std::min<std::uint64_t>(count - done, fileSize_ - at);
                // pread leaves the descriptor's position alone, so any offset can be read again; a
                // short read just sends the loop round once more.
                const ssize_t got = ::pread(fd_, buffer + done, want, static_cast<off_t>(at));
                if (got < 0) {
                  if (errno == EINTR) continue;
                  throw base::Error("read " + path_ + ": " + reason());
                }
                // The total has already been announced, so an early end of file cannot be passed
                // off as the end of the body.
                if (got == 0) throw base::Error("read " + path_ + ": the file got shorter while it was sent");
                done += static_cast<std::size_t>(got);
                offset += static_cast<std::uint64_t>(got);
              } else {
                const std::uint64_t at = offset - head_.size() - fileSize_;
                const std::size_t n = std::min<std::uint64_t>(count - done, tail_.size() - at);
                std::memcpy(buffer + done, tail_.data() + at, n);
                done += n;
                offset += n;
              }
            }
            // Less than count only when the body ends first, and 0 from its end on.
            return done;
          }};
}

}  // namespace vorl::api
