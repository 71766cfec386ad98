#pragma once
// A last word for a signal that ends the process in the middle of work that leaves something
// behind on purpose (a release kept as a draft): while a note is held, SIGINT, SIGTERM and
// SIGHUP write it to standard error on a fresh line before the signal takes its course.
#include <deque>
#include <string>

namespace vorl::base {

/// Holds the note; the signals' previous handling comes back when it ends. One at a time.
class InterruptNote {
 public:
  explicit InterruptNote(const std::string& text);
  InterruptNote(const InterruptNote&) = delete;
  InterruptNote& operator=(const InterruptNote&) = delete;
  ~InterruptNote();

  /// Replaces the text (the work went on).
  void set(const std::string& text);

 private:
  std::deque<std::string> texts_;  // every text set stays where it is: a handler may be reading one
};

}  // namespace vorl::base
