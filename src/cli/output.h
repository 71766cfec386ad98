#pragma once
// Terminal output conventions: the colour decisions, label/state/author colouring, the
// creation line, the --json pass-through and the terminal tests.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/transport.h"
#include "api/types.h"

namespace vorl::cli {

/// Colour author and user logins are shown in.
inline constexpr std::string_view kAuthorColor = "4078c0";

/// Whether standard output is coloured; decided on first call, fixed afterwards.
bool useColor();
/// Whether standard error is coloured; decided on first call, fixed afterwards.
bool useColorStderr();
/// The colour rule for `fd` (1 or 2), evaluated now and never cached.
bool computeColor(int fd);

/// Start and reset escape sequences for a label colour "rrggbb" (optional "#"), or two empty
/// strings when colour is off or the colour is not six hexadecimal digits.
std::pair<std::string, std::string> labelColorStyle(std::string_view hex);
/// `text` wrapped in the colour's sequences (bracketed for the column writer when `tabular`),
/// or `text` unchanged when nothing colours it.
std::string colorString(std::string_view text, std::string_view hex, bool tabular);
/// The colour of an issue or pull-request state, or empty.
std::string stateColor(std::string_view state);

/// `state` in its state colour.
std::string coloredState(std::string_view state);
/// `state` in its state colour, bracketed for the column writer.
std::string coloredStateTabwriter(std::string_view state);
/// `login` in the author colour.
std::string coloredAuthor(std::string_view login);
/// `login` in the author colour, bracketed for the column writer.
std::string coloredAuthorTabwriter(std::string_view login);

/// Label names joined by ", ", each on its own colour when colour is on.
std::string renderLabels(const std::vector<api::Label>& labels, bool tabular);
/// renderLabels(labels, false).
std::string coloredLabelNames(const std::vector<api::Label>& labels);
/// renderLabels(labels, true).
std::string coloredLabelNamesTabwriter(const std::vector<api::Label>& labels);
/// `s` between two 0xFF bytes, so the column writer keeps it whole.
std::string tabwriterEscape(std::string_view s);

/// "Created <kind> #<number> [labels] <title> <extra...> on <remote>" (empty parts left out).
std::string formatCreated(std::string_view kind, int64_t number, const std::vector<api::Label>& labels,
                          std::string_view title, std::string_view remote,
                          const std::vector<std::string>& extra = {});

/// Writes a 2xx response body to `out` re-indented; a status error or invalid JSON throws and
/// nothing is written.
void writeJSON(const api::HttpResponse& response, std::ostream& out);

/// Whether standard input is a terminal (true when its status cannot be read).
bool isTerminal();
/// Whether standard output is a terminal (true when its status cannot be read).
bool isStdoutTerminal();

}  // namespace vorl::cli
