#include "base/interrupt_note.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <iterator>

#include "base/tempfile.h"

namespace vorl::base {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Read by the handler: only atomics, strlen, write, sigaction and raise, all safe there.
std::atomic<const char*> noteText{nullptr};
struct sigaction before[std::size(kSignals)];

std::size_t indexOf(int signal) {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (kSignals[i] == signal) return i;
  }
  return 0;
}

void writeNoteAndGoOn(int signal) {
  if (const char* text = noteText.exchange(nullptr)) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
      const ssize_t wrote = ::write(STDERR_FILENO, text, left);
      if (wrote <= 0) break;
      text += wrote;
      left -= static_cast<std::size_t>(wrote);
    }
  }
  // What the signal did before (the temporary files' handler, or the default): it runs once
  // this handler returns and the signal is unblocked.
  ::sigaction(signal, &before[indexOf(signal)], nullptr);
  ::raise(signal);
}

}  // namespace

InterruptNote::InterruptNote(const std::string& text) {
  removeTempFilesOnSignals();  // first, so that this note chains to it
  struct sigaction current {};
  if (::sigaction(SIGINT, nullptr, &current) != 0) return;
  if (current.sa_handler == writeNoteAndGoOn) return;  // another note is alive and speaks
  installed_ = true;
  set(text);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    ::sigaction(kSignals[i], nullptr, &before[i]);
    if (before[i].sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = writeNoteAndGoOn;
    sigemptyset(&handler.sa_mask);
    ::sigaction(kSignals[i], &handler, nullptr);
  }
}

InterruptNote::~InterruptNote() {
  if (!installed_) return;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (before[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &before[i], nullptr);
  }
  noteText.store(nullptr);
}

void InterruptNote::set(const std::string& text) {
  if (!installed_) return;
  texts_.push_back(text);
  noteText.store(texts_.back().c_str());
}

}  // namespace vorl::base
