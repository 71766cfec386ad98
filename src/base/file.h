#pragma once
// Whole-file reads and writes by path, with the system's reason in every error.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace vorl::base {

/// The whole content of the file at `path`; throws Error "open <path>: <reason>" and the like.
std::string readFile(const std::string& path);

/// Replaces the content of the existing file at `path`; throws Error on a failed write.
void writeFile(const std::string& path, std::string_view content);

/// Writes all of `content` to the open descriptor `fd` of the file at `path` (named in the
/// error "write <path>: <reason>"); leaves `fd` open either way.
void writeAll(int fd, const std::string& path, std::string_view content);

/// Makes directory `path` and its missing parents with `mode` (before the umask); an existing
/// directory is fine. Throws Error "mkdir <path>: <reason>" naming the one that failed.
void makeDirectories(const std::string& path, mode_t mode);

}  // namespace vorl::base
