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
#include "cli/browser/browser.h"
#include "cli/completion/completion.h"
#include "cli/browser/show_group.h"
#include "cli/core/common_flags.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "cli/core/validators.h"

namespace vorl::cli {
namespace {

// No repository is kept here: notificationListCall reads it from the command, because it decides
// the client as well as the endpoint.
struct NotificationListOptions {
  bool all = false;
  std::string type;
  int64_t limit = 30;
};

// Ids come as positional arguments; notificationReadCall makes sure that they and this flag
// exclude each other.
struct NotificationReadOptions {
  bool all = false;
};

// Validates the options, picks the client, and hands pagedCall a function that builds the request
// for a given page. The checks come first, so a wrong type or limit fails before any client or
// repository is looked up.
std::optional<Call> notificationListCall(Context& ctx, const NotificationListOptions& o, const Args&) {
  static const std::vector<std::string> kTypes{"issue", "pull", "commit", "repository"};
  // An empty type skips the check and leaves the list unfiltered. Otherwise the word must match
  // exactly, letter case included. The error text, the flag's help and its completion repeat these
  // words and have to change with them.
  if (!o.type.empty() && std::find(kTypes.begin(), kTypes.end(), o.type) == kTypes.end()) {
    throw base::Error("type must be one of: issue, pull, commit, repository");
  }
  checkLimit(o.limit);
  // This serves as a template: all and type hold for every page, while the page and limit are
  // replaced in each copy made below.
  const api::NotificationQuery query{o.all, o.type, o.limit, 1};
  // With -R, the notifications of that repository only.
  const bool oneRepository = !givenRepo(ctx.command()).empty();
  // The client and the endpoint must be chosen by the same condition: the repository's own client
  // goes with listRepoNotifications, the instance's client with listNotifications.
  api::Client& client = oneRepository ? ctx.client() : ctx.instanceClient();
  std::optional<api::RepoRef> repo;
  // ctx.repo() is asked only if a repository was given. Otherwise the optional stays empty, which
  // the function below takes as a request for the whole instance.
  if (oneRepository) repo = ctx.repo();
  // Captures copies, so it does not depend on this function's locals when it is called later. The
  // captured query is const inside the lambda, hence the fresh copy q for each page.
  const api::PageRequest pages = [repo, query](int64_t page, int64_t perPage) {
    api::NotificationQuery q = query;
    q.page = page;
    q.limit = perPage;
    return repo ? api::listRepoNotifications(*repo, q) : api::listNotifications(q);
  };
  // The page size equals the limit: --limit 50 asks for pages of 50 with a total of 50, so a full
  // first page already satisfies it.
  return pagedCall(ctx, client, pages, {.limit = o.limit, .pageSize = o.limit});
}

// The threads are a copy, since they get reordered. The message for an empty list goes to
// ctx.err() and leaves ctx.out() empty; the early return also makes threads.front() below valid.
void renderNotifications(Context& ctx, std::vector<api::Notification> threads, const NotificationListOptions& o,
                         const Args&) {
  if (threads.empty()) {
    ctx.err() << (o.all ? "No notifications.\n" : "No unread notifications.\n");
    return;
  }
  // Unread threads come first, and within both groups the received order is kept. The mark column
  // depends on this order.
  std::stable_partition(threads.begin(), threads.end(), [](const api::Notification& n) { return n.Unread; });
  const bool bold = ctx.palette().on();
  // Each cell opens and closes its own bold, which keeps the tabs between cells unstyled. The
  // brackets stop the column writer from breaking up the sequences.
  const auto cell = [bold](bool unread, const std::string& text) {
    return bold && unread ? tabwriterEscape("\x1b[1m") + text + tabwriterEscape("\x1b[0m") : text;
  };
  // After the partition the first thread is unread exactly when at least one is, so a list of read
  // threads gets no mark column at all.
  const bool markColumn = threads.front().Unread;  // unread ones come first
  // One clock reading serves all rows, so equal update times show equal ages.
  const int64_t now = std::time(nullptr);
  base::TabWriter table(ctx.out());
  for (const auto& n : threads) {
    const std::string cells[] = {std::to_string(n.ID),  n.Repository.FullName, n.Subject.Type,
                                 n.Subject.Title,       n.Subject.State,       base::timeAgo(n.UpdatedAt, now)};
    // Unread threads are marked in a column of their own, so they stand out without colour too.
    std::string line = n.Unread ? "\u2022" : "";
    // Comparing addresses finds the first cell, which works because the loop takes references into
    // the array. With a mark column even that cell gets a tab: an unread row starts with the
    // bullet and a tab, a read row with the tab alone, so the ids line up. Without the column a
    // row starts directly with its id.
    for (const auto& text : cells) line += (markColumn || &text != cells ? "\t" : "") + cell(n.Unread, text);
    table << line << "\n";
  }
  table.flush();
}

// Builds one request for --all, or one for each id. The client's address is stored in the Call, so
// the client must outlive it.
std::optional<Call> notificationReadCall(Context& ctx, const NotificationReadOptions& o, const Args& args) {
  // Throws when both or neither are given: "read --all 5" compares true with true, and a bare
  // "read" compares false with false.
  if (o.all == !args.empty()) throw base::Error(o.all ? "--all takes no ids" : "give notification ids or --all");
  // Runs over the complete list before a request exists, so "read 5 x" does not mark 5 and then
  // fail on x.
  for (const auto& id : args) checkedNumber(id, "notification id");
  api::Client& client = ctx.instanceClient();
  if (o.all) return Call{.request = api::markAllNotificationsRead(), .client = &client};
  // Not empty at this point, because the first check demands an id when --all is absent;
  // marks.front() depends on that. The send function carries its own copy of the list, as this
  // vector ends with the function.
  std::vector<api::Request> marks;
  for (const auto& id : args) marks.push_back(api::markNotificationRead(id));
  // One answer for all: the threads as the server answered for each, in one array.
  return Call{.request = marks.front(), .client = &client,
              .send = [marks](api::Client& c) { return api::sendEach(c, marks); }};
}

// Counts the threads the server returned, so the ids typed do not influence the number. Only a
// count of one uses the singular.
void reportMarked(Context& ctx, const std::vector<api::Notification>& marked, const NotificationReadOptions&,
                  const Args&) {
  ctx.out() << "Marked " << marked.size() << (marked.size() == 1 ? " notification" : " notifications")
            << " as read\n";
}

// args[0] exists because the command takes exactly one argument. The request goes to the
// instance's client, as a notification id needs no repository.
std::optional<Call> notificationOpenCall(Context& ctx, const NoOptions&, const Args& args) {
  api::Client& client = ctx.instanceClient();
  return Call{.request = api::getNotification(args[0]), .client = &client};
}

// If the subject has no usable address of its own, the repository's page on the same instance is
// the alternative, joined from the instance's url, a slash and the full name.
void openSubject(Context& ctx, const api::Notification& n, const NoOptions&, const Args&) {
  showInBrowser(ctx, webAddressOr(n.Subject.HTMLURL, ctx.instance().url + "/" + n.Repository.FullName));
}

}  // namespace

// The scopes match the clients used by the call functions: list may work on a repository or an
// instance and picks between two clients, while read and open belong to the instance and use only
// ctx.instanceClient(). A changed scope needs a matching change in the call function.
CommandTable notificationCommands() {
  return {
      group("", "notification", "List and read your notifications"),
      command("notification",
              CommandDecl<NotificationListOptions, std::vector<api::Notification>>{
                  .use = "list",
                  .shortText = "List your notifications (unread ones unless --all)",
                  .json = JsonRule::ServerAnswer,
                  .scope = Scope::RepositoryOrInstance,
                  .args = cmd::Args::none(),
                  .flags =
                      [](cmd::Command& c, NotificationListOptions& o) {
                        c.flags().boolVar(&o.all, "all", 'a', false, "read ones too");
                        c.flags().stringVar(&o.type, "type", 0, "", "only of this subject `type` (issue, pull, commit, repository)");
                        c.registerFlagCompletion("type", completeEnum({"issue", "pull", "commit", "repository"}));
                        // NotificationListOptions holds the same default of 30; keep both equal.
                        defineLimitFlag(c, o.limit, 30, "max number of notifications");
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
                                  .scope = Scope::Instance,
                                  .args = cmd::Args::any(),
                                  .complete = completeNotifications,
                                  .flags =
                                      [](cmd::Command& c, NotificationReadOptions& o) {
                                        c.flags().boolVar(&o.all, "all", 'a', false, "mark every notification as read");
                                      },
                                  .call = notificationReadCall,
                                  .render = reportMarked,
                              }),
      command("notification", CommandDecl<NoOptions, api::Notification>{
                                  .use = "open <id>",
                                  .shortText = "Open the subject of a notification in the browser",
                                  .json = JsonRule::None,
                                  .scope = Scope::Instance,
                                  .args = cmd::Args::exactly(1),
                                  .validators = {numberArg("notification id")},
                                  .complete = [](const Session& s) { return firstArgOnly(completeNotifications(s)); },
                                  .call = notificationOpenCall,
                                  .render = openSubject,
                                  .notFound = [](Context&, const Args& args) { return "notification " + args[0] + " not found"; },
                              }),
  };
}

}  // namespace vorl::cli
