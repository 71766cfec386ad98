#pragma once
// The status screen of one instance as text: its heading, the sections with their rows, and
// the unread notifications.
#include <cstdint>
#include <ostream>
#include <string>

#include "cli/core/output.h"
#include "cli/status/status_fetch.h"

namespace vorl::cli {

/// How one instance's block is shown.
struct StatusBlock {
  std::string heading;       ///< "alias (host)", or the host alone
  std::string instanceFlag;  ///< appended to the commands that list everything (" --instance work")
  int64_t limit = 10;        ///< rows shown a section
  int64_t now = 0;           ///< the clock, for the rows' relative times (Unix seconds)
  std::string failure;       ///< why the instance could not be asked at all; empty: it was
};

/// Writes `result` under its heading: a section's rows ("owner/name#n  [kind]  title  (time)")
/// or "Nothing here", a pointer to the full list when the server holds more, its error when
/// it could not be read; then the unread count. An instance that could not be asked, or whose
/// every request failed, shows its one error instead.
void writeStatusBlock(std::ostream& out, const Palette& palette, const StatusBlock& block, const StatusResult& result);

}  // namespace vorl::cli
