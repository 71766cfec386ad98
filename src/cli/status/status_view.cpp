/*
 * Prints one instance's status as text. `writeStatusBlock` writes the heading, then either a
 * single error or the sections in the order of `statusSections()` followed by the unread count.
 * Rows go through a table of their own per section, while headings and messages go straight to the
 * stream.
 */
#include "cli/status/status_view.h"

#include "base/relative_time.h"
#include "base/tabwriter.h"
#include "cli/listing/list_flags.h"

namespace vorl::cli {
namespace {

constexpr std::string_view kSection = "  ";
constexpr std::string_view kRow = "    ";

// Without colour the text comes back unchanged, with no escape codes around it.
std::string styled(const Palette& palette, std::string_view code, std::string_view text) {
  if (!palette.on()) return std::string(text);
  return tabwriterEscape(code) + std::string(text) + tabwriterEscape("\x1b[0m");
}

std::string bold(const Palette& palette, std::string_view text) { return styled(palette, "\x1b[1m", text); }
std::string dim(const Palette& palette, std::string_view text) { return styled(palette, "\x1b[2m", text); }

void writeRows(std::ostream& out, const StatusSection& section, const SectionResult& result, int64_t now) {
  base::TabWriter table(out);
  for (const auto& item : result.items) {
    std::string row = std::string(kRow) + itemRepoName(item) + "#" + std::to_string(item.Number) + "\t";
    // The kind cell is present in all rows of a table or in none, which keeps the columns aligned.
    if (section.bothKinds) row += std::string(item.PullRequest ? "pull request" : "issue") + "\t";
    table << row << item.Title << "\t(" << base::timeAgo(item.UpdatedAt, now) << ")\n";
  }
  // Flushed before the caller writes its "and more" line to the same stream, or rows could land
  // after it.
  table.flush();
}

// The flag follows each command: " --instance work" gives "vorl pr list -g --created --instance
// work".
std::string fullLists(const StatusSection& section, const std::string& instanceFlag) {
  std::string text;
  for (const auto& command : section.fullLists) {
    text += (text.empty() ? "" : "; ") + std::string(command) + instanceFlag;
  }
  return text;
}

}  // namespace

void writeStatusBlock(std::ostream& out, const Palette& palette, const StatusBlock& block, const StatusResult& result) {
  out << bold(palette, block.heading) << "\n";
  if (const std::string failure = block.failure.empty() ? result.wholeFailure() : block.failure; !failure.empty()) {
    out << kSection << "Error: " << failure << "\n";
    // An instance that was never asked has no section results, so the loop below must not index
    // them.
    return;
  }
  const auto& sections = statusSections();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const SectionResult& section = result.sections[i];
    out << kSection << bold(palette, sections[i].title) << "\n";
    if (!section.error.empty()) {
      out << kRow << "Error: " << section.error << "\n";
    } else if (section.items.empty()) {
      out << kRow << dim(palette, "Nothing here") << "\n";
    } else {
      writeRows(out, sections[i], section, block.now);
      if (section.more) out << kRow << "\u2026 and more: " << fullLists(sections[i], block.instanceFlag) << "\n";
    }
  }
  if (!result.unreadError.empty()) {
    out << kSection << "Unread notifications: Error: " << result.unreadError << "\n";
  } else {
    out << kSection << result.unread << (result.unread == 1 ? " unread notification" : " unread notifications") << "\n";
  }
}

}  // namespace vorl::cli
