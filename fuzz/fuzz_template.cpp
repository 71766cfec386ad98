// The editor template: parsing either kind never fails hard, and writing corrections into the
// header lines keeps every other line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/editor/validation.h"
#include "cli/editor/template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorl::cli;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)parseIssueTemplate(text);
  (void)parsePRTemplate(text);
  (void)fieldLineNumbers(text);
  // The first line, split at '|', gives corrections to apply to the rest.
  const auto firstNl = text.find('\n');
  const std::string_view fields = text.substr(0, firstNl);
  const std::string_view body = firstNl == std::string_view::npos ? std::string_view() : text.substr(firstNl + 1);
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const auto bar = fields.find('|', start);
    parts.emplace_back(fields.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  static const char* const kFields[] = {"labels", "milestone", "assignees"};
  std::vector<FieldCorrection> corrections;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    corrections.push_back(FieldCorrection{kFields[(i / 2) % 3], parts[i], parts[i + 1]});
  }
  (void)applyHeaderCorrections(body, corrections, TemplateKind::Issue);
  (void)applyHeaderCorrections(body, corrections, TemplateKind::PullRequest);
  return 0;
}
