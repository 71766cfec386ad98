#include "base/interrupt_note.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <iterator>

namespace vorl::base {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<const char*> note{nullptr};
struct sigaction previous[std::size(kSignals)];

std::size_t indexOf(int signal) {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (kSignals[i] == signal) return i;
  }
  return 0;
}

// Only write, sigaction and raise: all safe inside a signal handler.
void writeNoteAndGoOn(int signal) {
  if (const char* text = note.load()) {
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, "\n", 1);
    written = ::write(STDERR_FILENO, text, std::strlen(text));
    written = ::write(STDERR_FILENO, "\n", 1);
    note.store(nullptr);
  }
  ::sigaction(signal, &previous[indexOf(signal)], nullptr);
  ::raise(signal);
}

}  // namespace

InterruptNote::InterruptNote(const std::string& text) {
  set(text);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction handler {};
    handler.sa_handler = writeNoteAndGoOn;
    sigemptyset(&handler.sa_mask);
    ::sigaction(kSignals[i], nullptr, &previous[i]);
    // A signal the process was started to ignore stays ignored.
    if (previous[i].sa_handler == SIG_IGN) continue;
    ::sigaction(kSignals[i], &handler, nullptr);
  }
}

InterruptNote::~InterruptNote() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (previous[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &previous[i], nullptr);
  }
  note.store(nullptr);
}

void InterruptNote::set(const std::string& text) {
  texts_.push_back(text);
  note.store(texts_.back().c_str());
}

}  // namespace vorl::base
