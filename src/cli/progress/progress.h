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

namespace vorl::cli {

/// The line for `done` of `total` bytes after `seconds`, at most `width` columns: the name (cut
/// to fit, control characters in caret notation), a bar, "done / total", the rate and, once a
/// rate is known, the time left.
std::string progressLine(std::string_view name, std::uint64_t done, std::uint64_t total, double seconds,
                         std::size_t width);

/// A progress bar for one file. Each drawing is a carriage return, the line and "erase to the
/// end of the line", so the line is redrawn in place; finish() ends it with a line feed.
class ProgressBar {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  ProgressBar(std::ostream& out, std::string name, std::uint64_t total, std::size_t width,
              Clock clock = std::chrono::steady_clock::now);
  /// Redraws for `done` bytes, at most ten times a second and always when the count reaches the total.
  void update(std::uint64_t done);
  /// Draws the last state and ends the line.
  void finish();

 private:
  void draw();

  std::ostream& out_;
  std::string name_;
  std::uint64_t total_;
  std::size_t width_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_{};
  std::uint64_t done_ = 0;
  bool drawn_ = false;
  bool finished_ = false;
};

/// A bar on standard error for a transfer of `total` bytes as wide as the terminal, or none when
/// standard error is not a terminal or `quiet` asks for silence.
std::unique_ptr<ProgressBar> terminalProgress(std::string name, std::uint64_t total, bool quiet);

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
