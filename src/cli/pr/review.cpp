// Reviewing a pull request from the terminal, and the list of its reviews.
#include <optional>
#include <string>

#include "api/reviews.h"
#include "base/error.h"
#include "base/relative_time.h"
#include "base/tabwriter.h"
#include "base/utf8.h"
#include "cli/closing/closing.h"
#include "cli/completion/completion.h"
#include "cli/editor/editor.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

// The three verdict flags are independent booleans, so contradictory combinations can be entered;
// verdictOf is where they are refused.
struct ReviewOptions {
  bool approve = false;
  bool requestChanges = false;
  bool comment = false;
  // A plain string, so leaving out -b and giving -b "" look the same to prReviewCall.
  std::string body;
};

// Keeps what the chosen flag implies together: the event for the server, the flag's spelling for
// error messages and the wording for success.
struct Verdict {
  api::ReviewEvent event;
  const char* flag;
  const char* done;  ///< the done-line, before the number
};

/// The one verdict the flags name; throws unless exactly one is set.
Verdict verdictOf(const ReviewOptions& o) {
  // Each bool counts as 0 or 1 in the sum. With --approve and --comment it is 1 + 0 + 1 = 2, and
  // with no flag 0; both throw.
  if (o.approve + o.requestChanges + o.comment != 1) {
    throw base::Error("choose one of --approve, --request-changes and --comment");
  }
  // The sum was 1, so the order of these tests does not matter and the last return can only mean
  // --comment.
  if (o.approve) return {api::ReviewEvent::Approve, "--approve", "Approved pull request #"};
  if (o.requestChanges) return {api::ReviewEvent::RequestChanges, "--request-changes", "Requested changes on pull request #"};
  return {api::ReviewEvent::Comment, "--comment", "Reviewed pull request #"};
}

// Settles the verdict first, because it decides whether a body is needed, and opens the editor
// only after that. A wrong choice of flags therefore fails before the user has written anything.
std::optional<Call> prReviewCall(Context& ctx, const ReviewOptions& o, const Args& args) {
  const Verdict verdict = verdictOf(o);
  // Trimmed before the test for emptiness, so a body of blanks counts as no body.
  std::string body = base::trimSpace(o.body);
  // An approval may be silent; the other two say why, from -b or, on a terminal, the editor.
  if (body.empty() && verdict.event != api::ReviewEvent::Approve) {
    const Terminals terminals = runTerminals();
    // Looks at the untrimmed option on purpose: -b "  " was given explicitly, so it skips the
    // editor and ends in the error below, while a missing -b opens the editor on a terminal.
    if (o.body.empty() && terminals.stdinIsTerminal) body = resolveBody("", false, "vorl-review-", ctx.in(), terminals);
    // Catches three cases at once: no terminal to write on, a blank -b, and an empty text back
    // from the editor.
    if (body.empty()) {
      throw base::Error(std::string("a review body is required for ") + verdict.flag +
                        ": give it with -b, or run on a terminal to write it in the editor");
    }
  }
  // The number in the done-line is the argument as typed. For 12 with --approve it reads "Approved
  // pull request #12".
  return Call{api::createReview(ctx.repo(), args[0], verdict.event, body), verdict.done + args[0]};
}

/// The first line of a review's body.
std::string firstLine(const std::string& body) { return body.substr(0, body.find('\n')); }

void renderReviews(Context& ctx, const std::vector<api::Review>& reviews, const NoOptions&, const Args& args) {
  // Returns before the header is written, so standard output stays empty when there are no
  // reviews.
  if (reviews.empty()) {
    ctx.err() << "No reviews on pull request #" << args[0] << ".\n";
    return;
  }
  base::TabWriter tw(ctx.out());
  tw << "Reviewer\tState\tSubmitted\tBody\n";
  for (const auto& r : reviews) {
    // The submission time is optional and leaves an empty cell when missing, which keeps the
    // columns in place. The body is cut to its first line because a newline inside it would end
    // the table row early.
    tw << "@" << r.User.Login << "\t" << r.State << "\t" << (r.SubmittedAt ? base::timeAgo(*r.SubmittedAt) : "")
       << "\t" << firstLine(r.Body) << "\n";
  }
  tw.flush();
}

}  // namespace

// The two commands differ in what they complete: reviewing offers open pull requests, while
// listing reviews uses the general completion.
CommandTable prReviewCommands() {
  return {
      command("pr", CommandDecl<ReviewOptions>{
                        .use = "review <number>",
                        .shortText = "Approve, request changes on or comment on a pull request",
                        .json = JsonRule::None,
                        .args = cmd::Args::exactly(1),
                        .validators = {numberArg("pull request number")},
                        .complete = completeOpenPRs,
                        .flags =
                            [](cmd::Command& c, ReviewOptions& o) {
                              c.flags().boolVar(&o.approve, "approve", 'a', false, "approve the pull request");
                              c.flags().boolVar(&o.requestChanges, "request-changes", 'r', false,
                                                "request changes (needs a body)");
                              // The help text says a body is needed, but the flag parser does not
                              // enforce it; prReviewCall does, once the verdict is known.
                              c.flags().boolVar(&o.comment, "comment", 'c', false, "comment without a verdict (needs a body)");
                              c.flags().stringVar(&o.body, "body", 'b', "", "review body `text`");
                            },
                        .call = prReviewCall,
                        .notFound = argumentNotFound("pull request #"),
                    }),
      command("pr", CommandDecl<NoOptions, std::vector<api::Review>>{
                        .use = "reviews <number>",
                        .shortText = "List the reviews of a pull request",
                        .json = JsonRule::ServerAnswer,
                        .args = cmd::Args::exactly(1),
                        .validators = {numberArg("pull request number")},
                        .complete = completePRs,
                        .call = [](Context& ctx, const NoOptions&, const Args& args) -> std::optional<Call> {
                          // The second field is empty because this command has no done-line; its
                          // output comes from renderReviews.
                          return Call{api::listReviews(ctx.repo(), args[0]), ""};
                        },
                        .render = renderReviews,
                        .notFound = argumentNotFound("pull request #"),
                    }),
  };
}

}  // namespace vorl::cli
