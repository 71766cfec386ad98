#pragma once
// Progress on a terminal: one line on standard error, redrawn in place, for a file transfer
// (a bar) or a wait (a spinner).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "api/client.h"

namespace vorl::cli {

/// Where the parts of the progress lines of one command stand: the same for every file, so
/// that the bar never moves.
struct ProgressLayout {
  std::size_t name = 0;  ///< columns of the name
  std::size_t bar = 20;  ///< columns inside the bar's brackets
};

/// The layout of lines `width` columns wide for names up to `longestName` columns: on a narrow
/// line the bar gives way first (down to 10), then the name (down to 8), so that the figures
/// keep their room.
ProgressLayout progressLayout(std::size_t longestName, std::size_t width);

/// The line for `done` of `total` bytes after `seconds`, at most `width` columns: the name (cut
/// to its column, control characters in caret notation), a bar, "done / total", and, where
/// they fit, the rate and the time left.
std::string progressLine(std::string_view name, std::uint64_t done, std::uint64_t total, double seconds,
                         const ProgressLayout& layout, std::size_t width);

/// A progress bar for one file. Each drawing is a carriage return, the line and "erase to the
/// end of the line", so the line is redrawn in place. finish() erases it, for the line that
/// says the transfer is done; stop() leaves it where the transfer stopped and ends the line.
class ProgressBar {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  /// `nameColumn`: the widest name of the files of the command (at least this one's is used).
  ProgressBar(std::ostream& out, std::string name, std::uint64_t total, std::size_t width,
              Clock clock = std::chrono::steady_clock::now, std::size_t nameColumn = 0);
  /// Redraws for `done` bytes, at most ten times a second and always when the count reaches the total.
  void update(std::uint64_t done);
  /// Erases the line: the transfer is done.
  void finish();
  /// Draws the last state and ends the line: the transfer failed.
  void stop();

 private:
  void draw();

  std::ostream& out_;
  std::string name_;
  std::uint64_t total_;
  std::size_t width_;
  ProgressLayout layout_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_{};
  std::uint64_t done_ = 0;
  bool drawn_ = false;
  bool finished_ = false;
};

/// A bar on standard error for a transfer of `total` bytes as wide as the terminal, or none when
/// standard error is not a terminal or `quiet` asks for silence. `nameColumn`: the widest name
/// of the files of the command.
std::unique_ptr<ProgressBar> terminalProgress(std::string name, std::uint64_t total, bool quiet,
                                              std::size_t nameColumn = 0);

/// The columns `name` takes in a progress line (control characters in caret notation).
std::size_t progressNameWidth(std::string_view name);

/// The watch of answers slow to come for the clients of a run: after a second without an
/// answer, a turning bar on standard error says what is awaited, until the answer comes (the
/// line is then erased, before anything is shown of it). nullptr when standard error is not a
/// terminal.
std::shared_ptr<const api::SlowAnswerWatch> slowAnswerSpinner();

/// A turning bar before `text` on standard error while something is awaited, when standard
/// error is a terminal (else nothing); the line is erased when the spinner ends.
class Spinner {
 public:
  explicit Spinner(std::string text);
  Spinner(const Spinner&) = delete;
  Spinner& operator=(const Spinner&) = delete;
  ~Spinner();
  /// Draws the next frame.
  void step();

 private:
  std::string text_;
  bool on_;
  bool shown_ = false;
  std::size_t frame_ = 0;
};

}  // namespace vorl::cli
