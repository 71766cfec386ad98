// The conversation on an issue: adding, listing, editing and deleting comments, and closing.
#include <optional>

#include "api/comments.h"
#include "api/issue_changes.h"
#include "base/error.h"
#include "base/integer.h"
#include "base/tabwriter.h"
#include "base/tempfile.h"
#include "base/timefmt.h"
#include "base/utf8.h"
#include "cli/changes.h"
#include "cli/closing.h"
#include "cli/completion.h"
#include "cli/group.h"
#include "cli/runner.h"
#include "cli/subcommands.h"
#include "cli/validators.h"

namespace vorl::cli {
namespace {

// Shared by create and edit. An empty body stands for "no --body given", so `--body ""` is treated
// the same as leaving the flag out.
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

// One definition keeps the flags of create and edit alike; only the help text for the body
// differs.
void defineCommentFlags(cmd::Command& c, CommentOptions& o, const std::string& bodyHelp) {
  c.flags().stringVar(&o.body, "body", 0, "", bodyHelp);
  c.flags().boolVar(&o.noEdit, "no-edit", 0, false, "skip editor");
}

// Works in a fixed order: ask for the token if an editor will open, obtain the text, refuse an
// empty one, then send. The terminal state is read once, so the editor prediction and the body
// resolution judge by the same facts.
void issueCommentRun(Context& ctx, const CommentOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  const Terminals terminals = runTerminals();
  // A missing token is told before the comment is written, not after.
  if (opensEditor(o.body, o.noEdit, terminals)) client.AwaitToken();
  const std::string body = resolveBody(o.body, o.noEdit, "vorl-comment-", ctx.in(), terminals);
  // Thrown before the request is built, so an empty comment never reaches the server.
  if (body.empty()) throw base::Error("comment body is required");
  const auto comment = api::Result<api::Comment>(client.Send(api::createComment(client, args[0], body)));
  // The id is the one in the server's answer; the issue number is echoed from the command line.
  ctx.out() << "Comment added (id " << comment.ID << ") on issue #" << args[0] << "\n";
}

// Fetches the comments of one issue and hands the display to a callback, which captures by
// reference and so relies on running before this function returns.
void issueCommentListRun(Context& ctx, const Args& args) {
  api::Client& client = ctx.client();
  fetchAndShow<std::vector<api::Comment>>(ctx, api::listComments(client, args[0]), [&](const auto& comments) {
    if (comments.empty()) {
      // The empty case goes to the error stream and returns before a table is started.
      ctx.err() << "No comments on issue #" << args[0] << ".\n";
      return;
    }
    const Palette palette = ctx.palette();
    base::TabWriter tw(ctx.out());
    for (const auto& c : comments) {
      // Each row is joined into one string of four tab-separated cells ending in a newline: id,
      // author, creation time and shortened text.
      tw.write(std::to_string(c.ID) + "\t" + palette.coloredAuthor(c.User.Login) + "\t" +
               base::formatDisplay(c.CreatedAt) + "\t" + listedBody(c.Body) + "\n");
    }
    // Rows pass through the tab writer, so it is flushed once after the last of them.
    tw.flush();
  });
}

/// The comment's text typed over in the editor, trimmed.
std::string editInEditor(const std::string& current) {
  // The optional lets the file be constructed inside the try block, where a failure gains the
  // "creating temp file" context, and still live on until the text has been read back below.
  std::optional<base::TempFile> file;
  try {
    file.emplace("vorl-comment-edit-", ".md");
  } catch (const base::Error& e) {
    throw base::wrap("creating temp file", e);
  }
  // The current text must be in the file before the editor opens, or the user would start from an
  // empty page.
  file->write(current);
  try {
    // A failure here leaves by exception, so text from a failed editor run is not read back or
    // sent.
    openEditorAtLine(file->path(), 0, runTerminals());
  } catch (const base::Error& e) {
    throw base::wrap("editor", e);
  }
  // Read only after the editor call has returned. The trimmed copy is returned by value, so it
  // outlasts the file object.
  return base::trimSpace(file->read());
}

// The new text has two sources. With --body, or when standard input is not a terminal, resolveBody
// supplies it; otherwise the editor opens on the current text. With --no-edit on a terminal and no
// --body, neither applies and the body error below is thrown.
void issueCommentEditRun(Context& ctx, const CommentOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  // The second argument is the comment id; the first is the issue number, which is only echoed in
  // the final line, as the requests go by comment id.
  const int64_t id = commentID(args[1]);
  // Read first, also with --body, so that a wrong id fails before anything else happens.
  const auto current = api::Result<api::Comment>(client.Send(api::getComment(client, id)));
  const Terminals terminals = runTerminals();
  std::string body;
  if (!o.body.empty() || !terminals.stdinIsTerminal) {
    body = resolveBody(o.body, o.noEdit, "vorl-comment-edit-", ctx.in(), terminals);
  } else if (!o.noEdit) {
    body = editInEditor(current.Body);
  }
  if (body.empty() && o.noEdit) throw base::Error("comment body is required");
  fetchAndShow<api::Comment>(ctx, api::editComment(client, id, body), [&](const api::Comment& updated) {
    // Runs on the decoded answer, so the printed id is the server's and the line appears only once
    // the edit has been answered.
    ctx.out() << "Updated comment #" << updated.ID << " on issue #" << args[0] << "\n";
  });
}

// Takes the comment id as its first argument, unlike edit, because no issue number is asked for.
void issueCommentDeleteRun(Context& ctx, const ConfirmOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  const int64_t id = commentID(args[0]);
  // The prompt is skipped with --yes, since && stops at the first false operand. A refusal returns
  // before the request is made.
  if (!o.yes && !confirmDeletion(ctx, "Delete comment " + std::to_string(id) + "? [y/N] ")) return;
  api::RawResult(client.Send(api::deleteComment(client, id)));
  ctx.out() << "Deleted comment " << id << "\n";
}

}  // namespace

// Hangs the comment group under the issue command, then registers each subcommand and adjusts it
// through the reference that addCommand returns. Close goes directly on the issue command, not
// into the group.
void addIssueCommentCommands(cmd::Command& issue, const Session& session) {
  auto& group = issue.addCommand(std::make_unique<cmd::Command>("comment", "Manage issue comments"));

  auto& create = addCommand<CommentOptions>(group, session, "create <number>", "Add a comment to an issue",
                                            issueCommentRun, [](cmd::Command& c, CommentOptions& o) {
                                              defineCommentFlags(c, o, "comment body");
                                            });
  takesIssueNumber(create, session);

  takesIssueNumber(addCommand(group, session, "list <number>", "List comments on an issue", issueCommentListRun),
                   session);

  auto& edit = addCommand<CommentOptions>(group, session, "edit <number> <comment-id>", "Edit a comment",
                                          issueCommentEditRun, [](cmd::Command& c, CommentOptions& o) {
                                            defineCommentFlags(c, o, "new comment body");
                                          });
  // Edit needs two numbers, so its rules are set by hand where create and list use the shared
  // issue-number helper. Validators follow argument order: issue number first, comment id second.
  // The run function relies on both checks when it parses the id.
  edit.args = cmd::Args::exactly(2);
  edit.argValidators = {numberArg("issue number"), numberArg("comment id")};
  edit.validArgsFunction = completeCommentArgs(session);

  auto& del = addCommand<ConfirmOptions>(group, session, "delete <comment-id>", "Delete a comment",
                                        issueCommentDeleteRun, defineYesFlag);
  del.args = cmd::Args::exactly(1);
  // This check must stay, as the run function converts the text to a number without testing it
  // again.
  del.argValidators = {numberArg("comment id")};

  // Completion offers open issues only, since those are the ones left to close.
  addCloseCommand<api::Issue>(issue, session, "Close an issue", "issue", "issue number", api::editIssue)
      .validArgsFunction = completeOpenIssues(session);
}

}  // namespace vorl::cli
