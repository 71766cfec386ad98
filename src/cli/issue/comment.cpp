// The conversation on an issue: adding, listing, editing and deleting comments.
#include <optional>

#include "api/comments.h"
#include "api/issues.h"
#include "base/error.h"
#include "base/integer.h"
#include "base/tabwriter.h"
#include "base/tempfile.h"
#include "base/timefmt.h"
#include "base/utf8.h"
#include "cli/ask/changes.h"
#include "cli/closing/closing.h"
#include "cli/completion/completion.h"
#include "cli/core/runner.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

// Shared by `create` and `edit`, which read the same two flags.
struct CommentOptions {
  std::string body;
  bool noEdit = false;
};

/// Bodies in the listing are cut to this many bytes.
constexpr std::size_t kListedBodyBytes = 60;

/// A comment id that its validator let through.
int64_t commentID(const std::string& text) { return base::parseDigits(text).value; }

std::string listedBody(const std::string& body) {
  if (body.size() <= kListedBodyBytes) return body;
  return body.substr(0, kListedBodyBytes) + "\u2026";
}

// The two commands differ only in the help for --body, so the flag names and defaults stay the
// same in both.
void defineCommentFlags(cmd::Command& c, CommentOptions& o, const std::string& bodyHelp) {
  c.flags().stringVar(&o.body, "body", 0, "", bodyHelp);
  c.flags().boolVar(&o.noEdit, "no-edit", 0, false, "skip editor");
}

// Works out the text and returns the request without sending it. The empty second value in the
// Call leaves the success message to the command's render, whereas delete, which has no render,
// puts its message there.
std::optional<Call> issueCommentCall(Context& ctx, const CommentOptions& o, const Args& args) {
  // Taken once and used both to predict whether an editor opens and to resolve the body, so the
  // two decisions rest on the same facts.
  const Terminals terminals = runTerminals();
  // A missing token is told before the comment is written, not after.
  if (opensEditor(o.body, o.noEdit, terminals)) ctx.client().awaitToken();
  const std::string body = resolveBody(o.body, o.noEdit, "vorl-comment-", ctx.in(), terminals);
  // An empty text ends here, before a request is built.
  if (body.empty()) throw base::Error("comment body is required");
  return Call{api::createComment(ctx.repo(), args[0], body), ""};
}

// Prints one row per comment: id, author, creation time and the shortened body. The issue number
// is known only from the arguments, which is why they are passed in.
void renderComments(Context& ctx, const std::vector<api::Comment>& comments, const NoOptions&, const Args& args) {
  if (comments.empty()) {
    // Written to err() so that an empty conversation leaves no text on out().
    ctx.err() << "No comments on issue #" << args[0] << ".\n";
    return;
  }
  const Palette palette = ctx.palette();
  base::TabWriter tw(ctx.out());
  for (const auto& c : comments) {
    // Tabs separate the cells and the newline ends the row; the writer uses them to line up the
    // columns, so each row needs the same number of tabs.
    tw.write(std::to_string(c.ID) + "\t" + palette.coloredAuthor(c.User.Login) + "\t" + base::formatDisplay(c.CreatedAt) +
             "\t" + listedBody(c.Body) + "\n");
  }
  // Column widths depend on all the rows, so the table is completed only after the last one.
  tw.flush();
}

/// The comment's text typed over in the editor, trimmed.
std::string editInEditor(const std::string& current) {
  // The optional lets the file be created inside the try block and still live until the function
  // returns, so the editor and the final read work on the same file.
  std::optional<base::TempFile> file;
  try {
    file.emplace("vorl-comment-edit-", ".md");
  } catch (const base::Error& e) {
    throw base::wrap("creating temp file", e);
  }
  // Must come before the editor opens, so that the user starts from the current text and not from
  // an empty file.
  file->write(current);
  try {
    openEditorAtLine(file->path(), 0, runTerminals());
  } catch (const base::Error& e) {
    // Tells an editor failure apart from one in creating the file, which is wrapped separately
    // above.
    throw base::wrap("editor", e);
  }
  // Read only after the editor call has returned. Trimming turns a file holding nothing but blanks
  // into an empty string.
  return base::trimSpace(file->read());
}

// Fetches the comment, picks the new text from the flag, the input or the editor, and returns the
// edit request. The requests go by the comment id alone; the issue number in args[0] serves the
// message printed afterwards.
std::optional<Call> issueCommentEditCall(Context& ctx, const CommentOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  const int64_t id = commentID(args[1]);
  // Read first, also with --body, so that a wrong id fails before anything else happens.
  const auto current = api::fetch<api::Comment>(client, api::getComment(ctx.repo(), id));
  const Terminals terminals = runTerminals();
  std::string body;
  // A --body text or input that is not a terminal takes the place of the editor. With neither, the
  // editor opens on the fetched text, so `edit 12 345` on a terminal starts from what comment 345
  // says now. With --no-edit there as well, body stays empty.
  if (!o.body.empty() || !terminals.stdinIsTerminal) {
    body = resolveBody(o.body, o.noEdit, "vorl-comment-edit-", ctx.in(), terminals);
  } else if (!o.noEdit) {
    body = editInEditor(current.Body);
  }
  if (body.empty() && o.noEdit) throw base::Error("comment body is required");
  return Call{api::editComment(ctx.repo(), id, body), ""};
}

// Needs no lookup, because the comment id is all that the prompt, the request and the success
// message use.
std::optional<Call> issueCommentDeleteCall(Context& ctx, const ConfirmOptions& o, const Args& args) {
  const int64_t id = commentID(args[0]);
  // With --yes the prompt is skipped through short-circuiting. A refusal returns no Call, so there
  // is nothing to send.
  if (!o.yes && !confirm(ctx, "Delete comment " + std::to_string(id) + "? [y/N] ")) return std::nullopt;
  return Call{api::deleteComment(ctx.repo(), id), "Deleted comment " + std::to_string(id)};
}

void defineCreateFlags(cmd::Command& c, CommentOptions& o) { defineCommentFlags(c, o, "comment body `text`"); }
void defineEditFlags(cmd::Command& c, CommentOptions& o) { defineCommentFlags(c, o, "new comment body `text`"); }

}  // namespace

// The first entry adds the `comment` group under `issue`; the others name "issue comment" as their
// parent. Each argument has its own validator in the same order, and the Call functions rely on
// that when they parse ids. An argument added to `.use` needs its count and validator changed too.
CommandTable issueCommentCommands() {
  return {
      group("issue", "comment", "Manage issue comments"),
      command("issue comment",
              CommandDecl<CommentOptions, api::Comment>{
                  .use = "create <number>",
                  .shortText = "Add a comment to an issue",
                  .json = JsonRule::None,
                  .args = cmd::Args::exactly(1),
                  .validators = {numberArg("issue number")},
                  .complete = completeIssues,
                  .flags = defineCreateFlags,
                  .call = issueCommentCall,
                  .render = [](Context& ctx, const api::Comment& comment, const CommentOptions&, const Args& args) {
                    // The id is the one in the server's answer, as it does not exist before the
                    // comment is created; the issue number is repeated as typed.
                    ctx.out() << "Comment added (id " << comment.ID << ") on issue #" << args[0] << "\n";
                  },
              }),
      command("issue comment",
              CommandDecl<NoOptions, std::vector<api::Comment>>{
                  .use = "list <number>",
                  .shortText = "List comments on an issue",
                  .json = JsonRule::ServerAnswer,
                  .args = cmd::Args::exactly(1),
                  .validators = {numberArg("issue number")},
                  .complete = completeIssues,
                  .call = [](Context& ctx, const NoOptions&, const Args& args) -> std::optional<Call> {
                    // Carries no message, since renderComments prints the result.
                    return Call{api::listComments(ctx.repo(), args[0]), ""};
                  },
                  .render = renderComments,
              }),
      command("issue comment",
              CommandDecl<CommentOptions, api::Comment>{
                  .use = "edit <number> <comment-id>",
                  .shortText = "Edit a comment",
                  .json = JsonRule::ServerAnswer,
                  .args = cmd::Args::exactly(2),
                  .validators = {numberArg("issue number"), numberArg("comment id")},
                  .complete = completeCommentArgs,
                  .flags = defineEditFlags,
                  .call = issueCommentEditCall,
                  .render = [](Context& ctx, const api::Comment& updated, const CommentOptions&, const Args& args) {
                    ctx.out() << "Updated comment #" << updated.ID << " on issue #" << args[0] << "\n";
                  },
              }),
      command("issue comment", CommandDecl<ConfirmOptions>{
                                   .use = "delete <comment-id>",
                                   .shortText = "Delete a comment",
                                   .json = JsonRule::None,
                                   .args = cmd::Args::exactly(1),
                                   .validators = {numberArg("comment id")},
                                   .flags = defineConfirmFlags,
                                   .call = issueCommentDeleteCall,
                               }),
  };
}

}  // namespace vorl::cli
