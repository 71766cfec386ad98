#include "cli/progress/progress.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include <sys/ioctl.h>
#include <unistd.h>

#include "base/byte_size.h"
#include "base/terminal.h"
#include "base/terminal_text.h"
#include "base/utf8.h"

namespace vorl::cli {
namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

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

/// The leading characters of `text` that fill at most `columns` columns.
std::string fitted(const std::string& text, std::size_t columns) {
  if (base::codePointCount(text) <= columns) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t next = i + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    if (base::codePointCount(out + text.substr(i, next - i) + "\u2026") > columns) break;
    out += text.substr(i, next - i);
    i = next;
  }
  return out + "\u2026";
}

}  // namespace

std::string progressLine(std::string_view name, std::uint64_t done, std::uint64_t total, double seconds,
                         std::size_t width) {
  // Names and figures count one column per character, as the table writer does.
  std::string figures = "  " + base::formatBytes(done) + " / " + base::formatBytes(total);
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  if (rate > 0) {
    figures += "  " + base::formatBytes(static_cast<std::uint64_t>(rate)) + "/s";
    if (done < total) figures += "  " + minutesSeconds(static_cast<double>(total - done) / rate) + " left";
  }
  const std::size_t figuresWidth = base::codePointCount(figures);
  constexpr std::size_t kBar = 20;  // inner width of "[####    ]"
  const std::size_t nameWidth = width > figuresWidth + kBar + 11 ? width - figuresWidth - kBar - 3 : 8;
  const std::string shown = fitted(base::escapeControls(name), nameWidth);
  const std::size_t filled = total == 0 ? kBar : static_cast<std::size_t>(kBar * std::min(done, total) / total);
  std::string line = shown + std::string(nameWidth > base::codePointCount(shown) ? nameWidth - base::codePointCount(shown) : 0, ' ');
  line += " [" + std::string(filled, '#') + std::string(kBar - filled, ' ') + "]" + figures;
  return fitted(line, width);
}

ProgressBar::ProgressBar(std::ostream& out, std::string name, std::uint64_t total, std::size_t width, Clock clock)
    : out_(out), name_(std::move(name)), total_(total), width_(width), clock_(std::move(clock)), start_(clock_()) {}

void ProgressBar::update(std::uint64_t done) {
  done_ = done;
  const auto now = clock_();
  if (drawn_ && now - lastDraw_ < kRedrawEvery && done < total_) return;
  lastDraw_ = now;
  draw();
}

void ProgressBar::finish() {
  if (finished_) return;
  finished_ = true;
  draw();
  out_ << '\n' << std::flush;
}

void ProgressBar::draw() {
  const double seconds = std::chrono::duration<double>(clock_() - start_).count();
  // The line leaves the last column free: writing there makes some terminals wrap.
  out_ << '\r' << progressLine(name_, done_, total_, seconds, width_ > 1 ? width_ - 1 : width_) << "\x1b[K" << std::flush;
  drawn_ = true;
}

std::unique_ptr<ProgressBar> terminalProgress(std::string name, std::uint64_t total, bool quiet) {
  if (quiet || !base::isTerminalFd(STDERR_FILENO, false)) return nullptr;
  winsize size{};
  const std::size_t width = ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
  // Written raw: the bar's carriage returns and erase sequences are what redraws it in place.
  return std::make_unique<ProgressBar>(std::cerr, std::move(name), total, width);
}

Spinner::Spinner(std::string text) : text_(std::move(text)), on_(base::isTerminalFd(STDERR_FILENO, false)) {}

Spinner::~Spinner() {
  if (on_ && shown_) std::cerr << "\r\x1b[K" << std::flush;
}

void Spinner::step() {
  if (!on_) return;
  static constexpr char kFrames[] = {'|', '/', '-', '\\'};
  std::cerr << '\r' << kFrames[frame_++ % 4] << ' ' << text_ << std::flush;
  shown_ = true;
}

}  // namespace vorl::cli
