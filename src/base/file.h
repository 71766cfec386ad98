#pragma once
// Whole-file reads and writes by path, with the system's reason in every error.
#include <string>
#include <string_view>

namespace vorl::base {

/// The whole content of the file at `path`; throws Error "open <path>: <reason>" and the like.
std::string readFile(const std::string& path);

/// Replaces the content of the existing file at `path`; throws Error on a failed write.
void writeFile(const std::string& path, std::string_view content);

}  // namespace vorl::base
