#pragma once
// Terminal output conventions: colours of labels, states and authors, the creation line, the
// field/value table of the show commands and the terminal tests.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/types.h"

namespace vorl::cli {

/// Colour author and user logins are shown in.
inline constexpr std::string_view kAuthorColor = "4078c0";

/// The colours of one stream: on or off, decided once per run (see Context).
class Palette {
 public:
  explicit Palette(bool on) : on_(on) {}
  /// Whether the stream is coloured.
  bool on() const { return on_; }

  /// Start and reset escape sequences for a label colour "rrggbb" (optional "#"), or two empty
  /// strings when colour is off or the colour is not six hexadecimal digits.
  std::pair<std::string, std::string> labelColorStyle(std::string_view hex) const;
  /// `text` between the colour's sequences, each bracketed so that the column writer keeps it
  /// whole and the terminal stream lets it through; `text` unchanged when nothing colours it.
  std::string colorString(std::string_view text, std::string_view hex) const;
  /// `text` in the terminal's own green, red or yellow (ANSI colours 2, 1, 3; the user's theme
  /// decides their shades), bracketed as colorString's.
  enum class Tone { Red = 1, Green = 2, Yellow = 3 };
  std::string toned(std::string_view text, Tone tone) const;
  /// `state` in its state colour.
  std::string coloredState(std::string_view state) const;
  /// `login` in the author colour.
  std::string coloredAuthor(std::string_view login) const;
  /// Label names joined by ", ", each on its own colour when colour is on.
  std::string renderLabels(const std::vector<api::Label>& labels) const;
  /// "Created <kind> #<number> [labels] <title> <extra...> on <remote>" (empty parts left out).
  std::string formatCreated(std::string_view kind, int64_t number, const std::vector<api::Label>& labels,
                            std::string_view title, std::string_view remote,
                            const std::vector<std::string>& extra = {}) const;

 private:
  bool on_;
};

/// The colour of an issue or pull-request state, or empty.
std::string stateColor(std::string_view state);
/// `s` between two 0xFF bytes: our own escape sequences, kept whole and let through.
std::string tabwriterEscape(std::string_view s);

/// One row of a field/value table; a row without a value is left out.
struct Field {
  std::string name;
  std::optional<std::string> value;
};

/// The page of a show command: "# <heading>", the "| Field | Value |" table, and the body
/// after a "---" rule when there is one.
void writeFieldTable(std::ostream& out, std::string_view heading, const std::vector<Field>& fields,
                     std::string_view body);

/// Whether standard input is a terminal (true when its status cannot be read).
bool isTerminal();
/// Whether standard output is a terminal (true when its status cannot be read).
bool isStdoutTerminal();

}  // namespace vorl::cli
