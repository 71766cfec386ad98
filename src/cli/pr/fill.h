#pragma once
// A pull request's title and body written from its commits (`pr create --fill`, --fill-first).
#include <ostream>
#include <string>
#include <vector>

namespace vorl::cli {

/// One commit's message.
struct CommitMessage {
  std::string subject;
  std::string body;
};

/// The messages of the commits in base..head, oldest first; throws "no commits between BASE
/// and HEAD" when there are none.
std::vector<CommitMessage> commitsBetween(const std::string& base, const std::string& head);

/// The title and body of a pull request.
struct FilledText {
  std::string title;
  std::string body;
};

/// From the first commit alone with `firstOnly` or when there is one; otherwise the branch name
/// made readable as title and "- SUBJECT" lines as body.
FilledText fillFromCommits(const std::vector<CommitMessage>& commits, const std::string& branch, bool firstOnly);

/// Removes the control characters other than line feed and tab from both texts, and says so on
/// `err` ("removed 3 control characters from the title"): commit messages are anybody's text,
/// and escape sequences in them would reach the terminal of everyone who reads the pull request.
void dropControlCharacters(FilledText& filled, std::ostream& err);

/// "12-crash-on-empty-config" as "12 crash on empty config".
std::string readableBranchName(const std::string& branch);

}  // namespace vorl::cli
