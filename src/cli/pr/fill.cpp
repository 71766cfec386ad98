/*
 * Turns a range of commits into the title and body of a pull request. The git log output is cut
 * into subject and body records, which are then reduced to one text pair: a commit's own message,
 * or the branch name over a list of subjects. Control characters are removed in place as a
 * separate step on the finished pair, since the record parser itself depends on two of them as
 * separators. The functions share no state and pass plain values along.
 */
#include "cli/pr/fill.h"

#include <algorithm>
#include <utility>

#include "base/error.h"
#include "base/terminal_text.h"
#include "base/utf8.h"
#include "repo/git.h"

namespace vorl::cli {

std::vector<CommitMessage> commitsBetween(const std::string& base, const std::string& head) {
  // One NUL-ended record per commit, subject and body parted by a unit separator.
  const base::ProcessResult r =
      repo::runGit("", {"log", "-z", "--reverse", "--format=%s%x1f%b", "--end-of-options", base + ".." + head, "--"});
  if (!r.ok()) throw repo::gitFailure("git log " + base + ".." + head, r);
  std::vector<CommitMessage> commits;
  std::string_view rest = r.out;
  while (!rest.empty()) {
    // Without a NUL find gives npos, and substr then takes all that remains as the last record.
    const std::string_view record = rest.substr(0, rest.find('\0'));
    // The extra 1 skips the NUL. An unterminated last record of 5 characters would ask for 6, so
    // min caps it: remove_prefix past the end is undefined behaviour.
    rest.remove_prefix(std::min(rest.size(), record.size() + 1));
    const auto separator = record.find('\x1f');
    CommitMessage commit;
    commit.subject = std::string(record.substr(0, separator));
    // Without a separator the whole record has become the subject and the body stays empty.
    if (separator != std::string_view::npos) commit.body = base::trimSpace(std::string(record.substr(separator + 1)));
    commits.push_back(std::move(commit));
  }
  if (commits.empty()) throw base::Error("no commits between " + base + " and " + head);
  return commits;
}

FilledText fillFromCommits(const std::vector<CommitMessage>& commits, const std::string& branch, bool firstOnly) {
  if (commits.empty()) return {};
  // A single commit speaks for itself, so its body is kept; in the list form below the bodies are
  // dropped.
  if (firstOnly || commits.size() == 1) return {commits.front().subject, commits.front().body};
  FilledText filled{readableBranchName(branch), ""};
  for (const CommitMessage& commit : commits) {
    // The line break goes before each item but the first, so subjects A and B give "- A\n- B" with
    // no trailing newline.
    filled.body += (filled.body.empty() ? "- " : "\n- ") + commit.subject;
  }
  return filled;
}

void dropControlCharacters(FilledText& filled, std::ostream& err) {
  for (auto [text, name] : {std::pair{&filled.title, "title"}, std::pair{&filled.body, "body"}}) {
    // dropControls edits the text through the pointer and returns how many characters it removed;
    // a text that had none is not mentioned.
    if (const std::size_t dropped = base::dropControls(*text); dropped > 0) {
      err << "removed " << dropped << " control character" << (dropped == 1 ? "" : "s") << " from the " << name
          << "\n";
    }
  }
}

std::string readableBranchName(const std::string& branch) {
  std::string readable = branch;
  for (char& c : readable) {
    if (c == '-' || c == '_') c = ' ';
  }
  return readable;
}

}  // namespace vorl::cli
