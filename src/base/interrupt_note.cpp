#include "base/interrupt_note.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "base/tempfile.h"

namespace vorl::base {
namespace {

// Read by the handler: only atomics and write(2), both safe inside a signal handler.
std::atomic<const char*> noteText{nullptr};
std::atomic<std::size_t> noteSize{0};
struct sigaction before {};

void writeNoteAndGoOn(int signal) {
  const char* text = noteText.load();
  std::size_t left = noteSize.load();
  while (text != nullptr && left > 0) {
    const ssize_t wrote = ::write(STDERR_FILENO, text, left);
    if (wrote <= 0) break;
    text += wrote;
    left -= static_cast<std::size_t>(wrote);
  }
  // What SIGINT did before (the temporary files' handler, or the default): it runs once this
  // handler returns and the signal is unblocked.
  ::sigaction(signal, &before, nullptr);
  ::raise(signal);
}

}  // namespace

InterruptNote::InterruptNote(std::string text) : text_(std::move(text)) {
  removeTempFilesOnSignals();  // first, so that it sees SIGINT's default and this note chains to it
  struct sigaction current {};
  if (::sigaction(SIGINT, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  if (current.sa_handler == writeNoteAndGoOn) return;  // another note is alive
  before = current;
  noteSize.store(text_.size());
  noteText.store(text_.c_str());
  struct sigaction handler {};
  handler.sa_handler = writeNoteAndGoOn;
  sigemptyset(&handler.sa_mask);
  installed_ = ::sigaction(SIGINT, &handler, nullptr) == 0;
}

InterruptNote::~InterruptNote() {
  if (!installed_) return;
  ::sigaction(SIGINT, &before, nullptr);
  noteText.store(nullptr);
  noteSize.store(0);
}

}  // namespace vorl::base
