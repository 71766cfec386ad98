#pragma once
// Byte counts for people, in binary units.
#include <cstdint>
#include <string>

namespace vorl::base {

/// "0 B" to "1023 B", then one decimal with KiB, MiB, GiB or TiB: "1.5 KiB", "50.0 MiB".
std::string formatBytes(std::uint64_t bytes);

}  // namespace vorl::base
