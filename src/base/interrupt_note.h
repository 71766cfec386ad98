#pragma once
// A last word for a signal that ends the process in the middle of work (a transfer cut short,
// a release kept as a draft): while a note is held, SIGINT, SIGTERM and SIGHUP first write its
// text to standard error, then end the process as they would have (removing live temporary
// files on the way).
#include <deque>
#include <string>

namespace vorl::base {

/// Writes the text, as it stands, when one of those signals arrives while the note is held.
/// The first note held speaks: one made while another is alive stays silent (the work around a
/// transfer knows more than the transfer). A signal the process was started to ignore stays
/// ignored.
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
  bool installed_ = false;
};

}  // namespace vorl::base
