// The notifications of the token's user: list, mark read, open the subject's page.
#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "api/notifications.h"
#include "base/error.h"
#include "base/quote.h"
#include "base/relative_time.h"
#include "base/tabwriter.h"
#include "cli/browser.h"
#include "cli/completion.h"
#include "cli/group.h"
#include "cli/repo_option.h"
#include "cli/root.h"
#include "cli/runner.h"
#include "cli/validators.h"

namespace vorl::cli {
namespace {

// Values of the list command's flags. An empty repo means notifications from the whole instance,
// an empty type means no filter, and notificationListCall refuses a limit below 1.
struct NotificationListOptions {
  bool all = false;
  std::string repo;
  std::string type;
  std::string instance;
  int64_t limit = 30;
};

// The ids to mark are positional arguments and so are not held here; notificationReadCall checks
// that either they or all are given, but not both.
struct NotificationReadOptions {
  bool all = false;
  std::string instance;
};

// Both notificationOpenCall and openSubject look up this same value, so the page opened belongs to
// the instance that answered the request.
struct InstanceOptions {
  std::string instance;
};

// The flag writes through the address of the caller's field, so the options object must still
// exist when the command line is parsed. If the flag is absent the field stays empty and goes to
// ctx.instanceClient in that form.
void defineInstanceFlag(cmd::Command& c, std::string& instance) {
  c.flags().stringVar(&instance, "instance", 0, "",
                      "instance alias or URL (default: repository host, then vorl.default)");
  c.registerFlagCompletion("instance", completeInstances);
}

/// The client of the chosen instance; with `repo`, bound to that repository there.
api::Client& notificationClient(Context& ctx, const std::string& instance, const std::string& repo) {
  // notificationListCall chooses its endpoint by the same emptiness test. The two must agree,
  // because the repository endpoint gets its repository from the bound client.
  if (repo.empty()) return ctx.instanceClient(instance);
  checkedRepoName(repo);  // before the instance is looked up
  return boundTo(ctx.instanceClient(instance), repo);
}

// Checks the options first and looks up the client afterwards, so a wrong type or limit is
// reported without an instance being resolved. The Call stores only the client's address, so the
// client has to outlive it.
std::optional<Call> notificationListCall(Context& ctx, const NotificationListOptions& o, const Args&) {
  static const std::vector<std::string> kTypes{"issue", "pull", "commit", "repository"};
  // The comparison is exact and case-sensitive: "issue" passes and "Issue" is refused. The same
  // four words appear in the error text, the flag's help and its completion, so a new type has to
  // be added in each place.
  if (!o.type.empty() && std::find(kTypes.begin(), kTypes.end(), o.type) == kTypes.end()) {
    throw base::Error("type must be one of: issue, pull, commit, repository");
  }
  if (o.limit < 1) throw base::Error("limit must be >= 1");
  // The fields are filled by position, so their order matters. The final 1 asks for the first
  // page, and the whole limit is requested in this single query.
  const api::NotificationQuery query{o.all, o.type, o.limit, 1};
  api::Client& client = notificationClient(ctx, o.instance, o.repo);
  return Call{o.repo.empty() ? api::listNotifications(query) : api::listRepoNotifications(client, query), "", &client};
}

// Takes the threads by value because it reorders them, while the caller in the command table holds
// a const reference. For an empty list the message goes to ctx.err(), so ctx.out() receives
// nothing.
void renderNotifications(Context& ctx, std::vector<api::Notification> threads, const NotificationListOptions& o,
                         const Args&) {
  if (threads.empty()) {
    ctx.err() << (o.all ? "No notifications.\n" : "No unread notifications.\n");
    return;
  }
  // Unread threads move to the front and both groups keep the order they came in: read 1, unread
  // 2, read 3, unread 4 becomes 2, 4, 1, 3.
  std::stable_partition(threads.begin(), threads.end(), [](const api::Notification& n) { return n.Unread; });
  const bool bold = ctx.palette().on();
  // Bold is switched on and off within each cell, so no tab falls inside a styled stretch. The
  // sequences are bracketed to keep the column writer from splitting them.
  const auto cell = [bold](bool unread, const std::string& text) {
    return bold && unread ? tabwriterEscape("\x1b[1m") + text + tabwriterEscape("\x1b[0m") : text;
  };
  // The clock is read once, so the ages in all rows are measured from the same moment.
  const int64_t now = std::time(nullptr);
  base::TabWriter table(ctx.out());
  for (const auto& n : threads) {
    const std::string cells[] = {std::to_string(n.ID),  n.Repository.FullName, n.Subject.Type,
                                 n.Subject.Title,       n.Subject.State,       base::timeAgo(n.UpdatedAt, now)};
    std::string line;
    // A tab precedes each cell except the first. The test on line works because the id is never an
    // empty string; a later empty cell, such as a missing state, still gets its tab and keeps the
    // columns in step.
    for (const auto& text : cells) line += (line.empty() ? "" : "\t") + cell(n.Unread, text);
    table << line << "\n";
  }
  table.flush();
}

// Exactly one of --all and a list of ids is accepted. With --all and ids both sides are true, with
// neither both are false, and either way the equality holds and the error is thrown.
std::optional<Call> notificationReadCall(Context& ctx, const NotificationReadOptions& o, const Args& args) {
  if (o.all == !args.empty()) throw base::Error(o.all ? "--all takes no ids" : "give notification ids or --all");
  // Each id is checked before any request is built, so one bad id among several stops the command
  // with nothing marked.
  for (const auto& id : args) checkedNumber(id, "notification id");
  api::Client& client = ctx.instanceClient(o.instance);
  if (o.all) return Call{api::markAllNotificationsRead(), "", &client};
  std::vector<api::Request> marks;
  // The first check guarantees at least one id here, which marks.front() below relies on. An id
  // given twice produces two requests. The sending function copies the vector, since this local
  // one is gone once the function returns.
  for (const auto& id : args) marks.push_back(api::markNotificationRead(id));
  // One answer for all: the threads as the server answered for each, in one array.
  return Call{marks.front(), "", &client, {}, [marks](api::Client& c) { return api::sendEach(c, marks); }};
}

// The count is that of the threads in the answer, not of the ids typed, so it also serves --all,
// where no ids are known. Zero takes the plural.
void reportMarked(Context& ctx, const std::vector<api::Notification>& marked, const NotificationReadOptions&,
                  const Args&) {
  ctx.out() << "Marked " << marked.size() << (marked.size() == 1 ? " notification" : " notifications")
            << " as read\n";
}

// Reading args[0] relies on the command declaring exactly one argument, which numberArg validates.
std::optional<Call> notificationOpenCall(Context& ctx, const InstanceOptions& o, const Args& args) {
  api::Client& client = ctx.instanceClient(o.instance);
  return Call{api::getNotification(args[0]), "", &client};
}

// The alternative address is the repository's page, made of the instance's url, a slash and the
// repository's full name.
void openSubject(Context& ctx, const api::Notification& n, const InstanceOptions& o, const Args&) {
  showInBrowser(ctx, webAddressOr(n.Subject.HTMLURL, ctx.instance(o.instance).url + "/" + n.Repository.FullName));
}

}  // namespace

// Each declaration ties an options type to an answer type: its flags fill the options, its call
// function turns them into a request, and its render function receives the decoded answer. The
// types of all three must match the template arguments.
CommandTable notificationCommands() {
  return {
      group("", "notification", "List and read your notifications"),
      command("notification",
              CommandDecl<NotificationListOptions, std::vector<api::Notification>>{
                  .use = "list",
                  .shortText = "List your notifications (unread ones unless --all)",
                  .json = JsonRule::ServerAnswer,
                  .args = cmd::Args::none(),
                  .flags =
                      [](cmd::Command& c, NotificationListOptions& o) {
                        c.flags().boolVar(&o.all, "all", 'a', false, "read ones too");
                        defineRepoFlag(c, o.repo);
                        c.flags().stringVar(&o.type, "type", 0, "", "only of this subject type (issue, pull, commit, repository)");
                        c.registerFlagCompletion("type", completeEnum({"issue", "pull", "commit", "repository"}));
                        // The default of 30 also stands in NotificationListOptions; change the two
                        // together.
                        c.flags().intVar(&o.limit, "limit", 'L', 30, "max number of notifications");
                        defineInstanceFlag(c, o.instance);
                      },
                  .call = notificationListCall,
                  .render =
                      [](Context& ctx, const std::vector<api::Notification>& threads, const NotificationListOptions& o,
                         const Args& args) { renderNotifications(ctx, threads, o, args); },
              }),
      command("notification", CommandDecl<NotificationReadOptions, std::vector<api::Notification>>{
                                  .use = "read [id...]",
                                  .shortText = "Mark notifications as read",
                                  .json = JsonRule::ServerAnswer,
                                  .args = cmd::Args::any(),
                                  .complete = completeNotifications,
                                  .flags =
                                      [](cmd::Command& c, NotificationReadOptions& o) {
                                        c.flags().boolVar(&o.all, "all", 'a', false, "mark every notification as read");
                                        defineInstanceFlag(c, o.instance);
                                      },
                                  .call = notificationReadCall,
                                  .render = reportMarked,
                              }),
      command("notification", CommandDecl<InstanceOptions, api::Notification>{
                                  .use = "open <id>",
                                  .shortText = "Open the subject of a notification in the browser",
                                  .json = JsonRule::None,
                                  .args = cmd::Args::exactly(1),
                                  .validators = {numberArg("notification id")},
                                  .complete = [](const Session& s) { return firstArgOnly(completeNotifications(s)); },
                                  .flags = [](cmd::Command& c, InstanceOptions& o) { defineInstanceFlag(c, o.instance); },
                                  .call = notificationOpenCall,
                                  .render = openSubject,
                              }),
  };
}

}  // namespace vorl::cli
