#pragma once
// A last word on Ctrl-C: while a note is alive, SIGINT first writes its text to standard
// error, then ends the process as it would have (removing live temporary files on the way).
#include <string>

namespace vorl::base {

/// Writes `text` to standard error when SIGINT arrives while it is alive. One at a time; a
/// process started with SIGINT ignored keeps ignoring it.
class InterruptNote {
 public:
  explicit InterruptNote(std::string text);
  InterruptNote(const InterruptNote&) = delete;
  InterruptNote& operator=(const InterruptNote&) = delete;
  ~InterruptNote();

 private:
  std::string text_;
  bool installed_ = false;
};

}  // namespace vorl::base
