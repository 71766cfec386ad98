/*
 * Draws one-line progress on a terminal and clears it again, as a bar that counts bytes, a spinner
 * stepped by its owner, or a waiting line turned by its own thread. For the bar, progressLayout
 * fixes the columns once, progressLine turns a state into text without touching the terminal, and
 * ProgressBar adds the clock, the redraw limit and the escape sequences. Redrawing relies on the
 * cursor staying on the line, so a newline is written only when the line is to be kept. The
 * waiting line is one object for the whole process, shared by the watches slowAnswerSpinner hands
 * out and guarded by its lock.
 */
#include "cli/progress/progress.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "base/byte_size.h"
#include "base/display_width.h"
#include "base/terminal.h"
#include "base/terminal_text.h"

namespace vorl::cli {
namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

// Rounds to the nearest second and shows hours from 3600 up: 75.4 gives "1:15", 3725 gives
// "1:02:05". The argument must not be negative, as it is cast to an unsigned type.
std::string minutesSeconds(double seconds) {
  const auto whole = static_cast<std::uint64_t>(seconds + 0.5);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(whole / 3600),
                  static_cast<unsigned long long>(whole / 60 % 60), static_cast<unsigned long long>(whole % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(whole / 60),
                  static_cast<unsigned long long>(whole % 60));
  }
  return text;
}

// The figures' room: "done / total" always, the rate and the time left where they fit.
constexpr std::size_t kCoreFigures = 25;   // "  1023.9 KiB / 1023.9 KiB"
constexpr std::size_t kMoreFigures = 22;   // "  12.3 MiB/s  0:05 left"
constexpr std::size_t kBrackets = 3;       // " [" and "]"

}  // namespace

std::size_t progressNameWidth(std::string_view name) { return base::displayWidth(base::escapeControls(name)); }

ProgressLayout progressLayout(std::size_t longestName, std::size_t width) {
  const std::size_t reserved = kBrackets + kCoreFigures + kMoreFigures;
  // With 50 columns reserved, a width of 79 leaves 29. A longest name of 12 then gets a bar of 17;
  // one of 30 gets a bar of 10 and is itself cut to 19. The minimum sizes win over the room, so on
  // a very narrow line progressLine has to cut the result.
  const std::size_t room = width > reserved ? width - reserved : 0;  // for the name and the bar
  ProgressLayout layout{longestName, 20};
  if (layout.name + layout.bar > room) layout.bar = std::clamp<std::size_t>(room > layout.name ? room - layout.name : 0, 10, 20);
  if (layout.name + layout.bar > room) {
    layout.name = std::max(std::min<std::size_t>(longestName, 8), room > layout.bar ? room - layout.bar : 0);
  }
  return layout;
}

std::string progressLine(std::string_view name, std::uint64_t done, std::uint64_t total, double seconds,
                         const ProgressLayout& layout, std::size_t width) {
  const std::string shown = base::fitWidth(base::escapeControls(name), layout.name);
  // An empty file counts as full, which also avoids a division by zero. Capping `done` at `total`
  // keeps the hashes within the bar, so the subtraction below cannot wrap: 512 of 2048 bytes fill
  // 5 of 20 columns.
  const std::size_t filled = total == 0 ? layout.bar : static_cast<std::size_t>(layout.bar * std::min(done, total) / total);
  std::string line = shown + std::string(layout.name - std::min(layout.name, base::displayWidth(shown)), ' ');
  line += " [" + std::string(filled, '#') + std::string(layout.bar - filled, ' ') + "]";
  line += "  " + base::formatBytes(done) + " / " + base::formatBytes(total);
  // The rate and the time left come after the figures, so that they never move the bar.
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  // The rate divides the bytes left, so it must be above zero: 10 MiB of 30 in 5 seconds is 2
  // MiB/s, hence "0:10 left".
  if (rate > 0) {
    for (const std::string& more : {"  " + base::formatBytes(static_cast<std::uint64_t>(rate)) + "/s",
                                    done < total ? "  " + minutesSeconds(static_cast<double>(total - done) / rate) + " left"
                                                 : std::string()}) {
      // A rate that does not fit takes the time left with it.
      if (base::displayWidth(line) + base::displayWidth(more) > width) break;
      line += more;
    }
  }
  return base::fitWidth(line, width);
}

// Members are initialised in the order the class declares them: layout_ reads name_ and width_,
// and start_ calls clock_, so those must stay declared first.
ProgressBar::ProgressBar(std::ostream& out, std::string name, std::uint64_t total, std::size_t width, Clock clock,
                         std::size_t nameColumn)
    : out_(out),
      name_(std::move(name)),
      total_(total),
      // The line leaves the last column free: writing there makes some terminals wrap.
      width_(width > 1 ? width - 1 : width),
      layout_(progressLayout(std::max(nameColumn, progressNameWidth(name_)), width_)),
      clock_(std::move(clock)),
      start_(clock_()) {}

void ProgressBar::update(std::uint64_t done) {
  // Kept even when the drawing is skipped, so that stop() shows the latest count.
  done_ = done;
  const auto now = clock_();
  if (drawn_ && now - lastDraw_ < kRedrawEvery && done < total_) return;
  lastDraw_ = now;
  draw();
}

void ProgressBar::finish() {
  if (finished_) return;
  finished_ = true;
  if (drawn_) out_ << "\r\x1b[K" << std::flush;
}

void ProgressBar::stop() {
  if (finished_) return;
  finished_ = true;
  draw();
  out_ << '\n' << std::flush;
}

void ProgressBar::draw() {
  const double seconds = std::chrono::duration<double>(clock_() - start_).count();
  out_ << '\r' << progressLine(name_, done_, total_, seconds, layout_, width_) << "\x1b[K" << std::flush;
  drawn_ = true;
}

std::unique_ptr<ProgressBar> terminalProgress(std::string name, std::uint64_t total, bool quiet,
                                              std::size_t nameColumn) {
  if (quiet || !base::isTerminalFd(STDERR_FILENO, false)) return nullptr;
  const int columns = base::terminalColumns(STDERR_FILENO);
  const std::size_t width = columns > 0 ? static_cast<std::size_t>(columns) : 80;
  // Written raw: the bar's carriage returns and erase sequences are what redraws it in place.
  return std::make_unique<ProgressBar>(std::cerr, std::move(name), total, width, std::chrono::steady_clock::now,
                                       nameColumn);
}

namespace {

/// The one turning bar of the process for slow answers: shown while any exchange waits (the
/// latest one's words), on a thread of its own that exists only while it turns.
class SlowAnswerLine {
 public:
  void begin(const std::string& what) {
    std::lock_guard<std::mutex> guard(lock_);
    text_ = "Waiting for " + what;
    // Only the first wait starts the thread; a later one just changes the text, which the next
    // frame picks up.
    if (waiting_++ > 0) return;
    stopping_ = false;
    turning_ = std::thread([this] { turn(); });
  }

  void end() {
    std::thread done;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (waiting_ == 0 || --waiting_ > 0) return;
      stopping_ = true;
      // Taken out under the lock but joined after it is released: turn() needs the lock to leave
      // its wait, so a join that held it would never return.
      done = std::move(turning_);
    }
    wake_.notify_all();
    done.join();
    std::cerr << "\r\x1b[K" << std::flush;  // gone before the answer is shown
  }

 private:
  void turn() {
    static constexpr char kFrames[] = {'|', '/', '-', '\\'};
    std::unique_lock<std::mutex> guard(lock_);
    for (std::size_t frame = 0; !stopping_; ++frame) {
      const int columns = base::terminalColumns(STDERR_FILENO);
      const std::size_t width = columns > 1 ? static_cast<std::size_t>(columns) - 1 : 79;
      std::cerr << '\r' << base::fitWidth(std::string(1, kFrames[frame % 4]) + ' ' + base::escapeControls(text_) + "\u2026", width)
                << "\x1b[K" << std::flush;
      // The wait gives up lock_, which the drawing holds; a notification with stopping_ set ends
      // it without waiting out the 120 milliseconds.
      wake_.wait_for(guard, std::chrono::milliseconds(120), [this] { return stopping_; });
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::thread turning_;
  std::string text_;
  int waiting_ = 0;
  bool stopping_ = false;
};

}  // namespace

std::shared_ptr<const api::SlowAnswerWatch> slowAnswerSpinner() {
  if (!base::isTerminalFd(STDERR_FILENO, false)) return nullptr;
  static SlowAnswerLine line;  // outlives every client of the run
  auto watch = std::make_shared<api::SlowAnswerWatch>();
  watch->begin = [](const std::string& what) { line.begin(what); };
  watch->end = [] { line.end(); };
  return watch;
}

Spinner::Spinner(std::string text) : text_(std::move(text)), on_(base::isTerminalFd(STDERR_FILENO, false)) {}

Spinner::~Spinner() {
  // Without a frame drawn there is nothing to erase, and the line may hold other output.
  if (on_ && shown_) std::cerr << "\r\x1b[K" << std::flush;
}

void Spinner::step() {
  if (!on_) return;
  static constexpr char kFrames[] = {'|', '/', '-', '\\'};
  std::cerr << '\r' << kFrames[frame_++ % 4] << ' ' << text_ << std::flush;
  shown_ = true;
}

}  // namespace vorl::cli
