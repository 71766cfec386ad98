// Repositories themselves: view, list, create, fork, clone and delete.

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "api/repositories.h"
#include "api/search.h"
#include "api/users.h"
#include "base/error.h"
#include "base/quote.h"
#include "base/url.h"
#include "base/relative_time.h"
#include "base/tabwriter.h"
#include "base/timefmt.h"
#include "cli/core/common_flags.h"
#include "cli/browser/browser.h"
#include "cli/completion/completion.h"
#include "cli/ask/confirm.h"
#include "cli/browser/show_group.h"
#include "cli/core/instance.h"
#include "cli/core/output.h"
#include "cli/progress/progress.h"
#include "cli/core/repo_target.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "repo/clone.h"
#include "repo/git.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

/// How long a new fork may take to become readable, and how often it is asked for.
constexpr std::chrono::seconds kForkWait{30};
// waitForFork sleeps this in slices of 50 ms, so 250 gives five spinner steps between reads; a
// value that is no multiple of 50 is rounded up to the next slice.
constexpr std::chrono::milliseconds kForkPoll{250};

struct ViewOptions {
  bool web = false;
};

struct ListOptions {
  int64_t limit = 30;
};

// An empty string stands for a flag that was not given. `clone` and a non-empty `remote` exclude
// each other, which createRepo checks before it sends anything.
struct CreateOptions {
  std::string org;
  bool isPrivate = false;
  std::string description;
  bool init = false;
  std::string defaultBranch;
  bool clone = false;
  std::string remote;
};

// Unlike in CreateOptions, `remote` is a switch and not a name: the remote is named after the
// owner of the fork, which is known only from the server's answer.
struct ForkOptions {
  std::string org;
  std::string forkName;
  bool clone = false;
  bool remote = false;
};

// Has no fields because flags for git clone arrive as plain arguments after `--` and are picked
// out of `args` in cloneRun.
struct CloneOptions {
};

struct DeleteOptions {
  bool yes = false;
};

// Turns a missing argument into nullopt, so that callers with an optional repository argument
// never index an empty list.
std::optional<std::string> firstArg(const Args& args) {
  return args.empty() ? std::nullopt : std::optional<std::string>(args[0]);
}

std::string visibility(const api::Repo& r) { return r.Private ? "private" : "public"; }

/// The first line of `text`.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

void renderRepo(Context& ctx, const api::Repo& r, const ViewOptions&, const Args&) {
  std::vector<Field> fields = {{"Description", r.Description.empty() ? std::nullopt : std::optional(r.Description)},
                               {"Visibility", visibility(r)}};
  // Rows that apply to some repositories only are pushed between the fixed ones, so their place in
  // the output depends on the order of these statements. `Parent` is optional and must be tested
  // before it is read.
  if (r.Parent) fields.push_back({"Fork of", r.Parent->FullName});
  if (r.Archived) fields.push_back({"Archived", "yes"});
  fields.insert(fields.end(), {{"Default branch", r.DefaultBranch},
                               {"Stars", std::to_string(r.Stars)},
                               {"Forks", std::to_string(r.Forks)},
                               {"Open issues", std::to_string(r.OpenIssues)},
                               {"Open pull requests", std::to_string(r.OpenPulls)},
                               {"HTTPS clone", r.CloneURL},
                               {"SSH clone", r.SSHURL},
                               {"Web page", r.HTMLURL}});
  if (r.UpdatedAt) fields.push_back({"Updated", base::formatDisplay(*r.UpdatedAt)});
  writeFieldTable(ctx.out(), r.FullName, fields, "");
}

// Returns the request instead of sending it. The target's own client travels with it, so the read
// goes to the instance the repository was resolved on. With the web option the browser is opened
// here and nullopt says that no request is left to make.
std::optional<Call> viewCall(Context& ctx, const ViewOptions& o, const Args& args) {
  const RepoTarget target = resolveRepoTarget(ctx, firstArg(args), givenInstance(ctx.command()));
  if (wantsWeb(ctx, o.web)) {
    showInBrowser(ctx, target.pageURL());
    return std::nullopt;
  }
  return Call{.request = api::getRepo(target.repo.owner, target.repo.name), .client = target.client};
}

/// The listing of `owner`'s repositories: the user's own (empty), an organization's or a user's.
api::PageRequest listingOf(api::Client& client, const std::string& owner) {
  // An empty owner needs no lookup, while a named one costs an extra request to find out whether
  // it is an organization.
  if (owner.empty()) return api::listMyRepos;
  const api::HttpResponse org = client.send(api::getOrg(owner));
  // A 404 is read as "no organization of this name", and the name is then tried as a user. Other
  // statuses go through checkedBody first, so that a failed lookup is not taken for a user.
  if (org.status == 404) {
    // The owner is captured by value because the returned function outlives this call, and the
    // string behind the reference may be gone when a page is requested.
    return [owner](int64_t page, int64_t limit) { return api::listUserRepos(owner, page, limit); };
  }
  api::checkedBody(org);
  return [owner](int64_t page, int64_t limit) { return api::listOrgRepos(owner, page, limit); };
}

void renderRepoList(Context& ctx, const std::vector<api::Repo>& repos, const ListOptions&, const Args&) {
  if (repos.empty()) {
    // The notice goes to the error stream, which leaves standard output empty for a script that
    // reads the list.
    ctx.err() << "No repositories.\n";
    return;
  }
  // Read once before the loop, so that the ages in all rows are measured from the same moment.
  const int64_t now = std::time(nullptr);
  base::TabWriter table(ctx.out());
  for (const auto& r : repos) {
    std::string marks = visibility(r);
    if (r.Fork) marks += ", fork";
    if (r.Archived) marks += ", archived";
    // Only the first line of the description is used, since a line break inside a cell would split
    // the table row. For a private, archived fork the second column reads "private, fork,
    // archived".
    table << r.FullName << "\t" << marks << "\t" << firstLine(r.Description) << "\t"
          << (r.UpdatedAt ? base::timeAgo(*r.UpdatedAt, now) : std::string()) << "\n";
  }
  table.flush();
}

// The owner and the limit are checked before the client is fetched, because listingOf may already
// send a request while the call is being put together.
std::optional<Call> listCall(Context& ctx, const ListOptions& o, const Args& args) {
  const std::string owner = args.empty() ? "" : args[0];
  if (!owner.empty()) checkOwner(owner, "owner");
  checkLimit(o.limit);
  api::Client& client = ctx.instanceClient();
  return pagedCall(ctx, client, listingOf(client, owner), {.limit = o.limit});
}

/// Clones `url` into `dir` (git clone flags `gitFlags`) and, when `upstream` is set, adds it as
/// remote "upstream".
void cloneWithUpstream(const std::string& url, const std::string& dir, const std::vector<std::string>& gitFlags,
                       const std::optional<std::string>& upstream) {
  // The clone has to come first: `dir` is the repository that addRemote then works in. If cloning
  // throws, no remote is added.
  repo::clone(url, dir, gitFlags);
  if (upstream) repo::addRemote(dir, "upstream", *upstream);
}

/// The upstream clone address of a fork in the chosen protocol, or nothing for a repository
/// that is no fork.
std::optional<std::string> upstreamURL(Context& ctx, const api::Repo& r) {
  // The nullopt is passed on to cloneWithUpstream, which then adds no second remote.
  if (!r.Parent) return std::nullopt;
  return chosenCloneURL(ctx, r.Parent->CloneURL, r.Parent->SSHURL);
}

/// Adds remote `name` for `url` in the working tree; a remote of that name with the same URL is
/// kept, one pointing elsewhere is refused (existing remotes are never changed).
void addRemoteOnce(Context& ctx, const std::string& name, const std::string& url) {
  if (const auto existing = repo::remoteURL("", name)) {
    if (*existing == url) {
      ctx.err() << "Remote " << name << " already points to " << url << "\n";
      return;
    }
    // The existing URL comes from the user's Git configuration and may contain credentials, so
    // these are removed before it is put in the message.
    throw base::Error("remote " + base::quote(name) + " already exists and points to " +
                      base::withoutUserinfo(*existing));
  }
  repo::addRemote("", name, url);
  ctx.err() << "Added remote " << name << " (" << url << ")\n";
}

// Every check that can be made locally runs before the request, because nothing here deletes the
// new repository again if a later step throws. Cloning and adding the remote come last, as they
// need the addresses from the server's answer.
Outcome createRepo(Context& ctx, const CreateOptions& o, const Args& args) {
  const std::string& name = args[0];
  checkOwner(name, "repository name");
  if (!o.org.empty()) checkOwner(o.org, "organization");
  if (o.clone && !o.remote.empty()) throw base::Error("--clone and --remote cannot be used together");
  if (!o.remote.empty()) {
    // The leading dash is tested separately because check-ref-format sees the name only behind a
    // prefix: `-x` becomes refs/remotes/-x/x, which is a valid ref, yet the bare name could be
    // read as an option by a later git command.
    if (o.remote.starts_with('-') || !repo::runGit("", {"check-ref-format", "refs/remotes/" + o.remote + "/x"}).ok()) {
      throw base::Error("invalid remote name " + base::quote(o.remote));
    }
    // Stricter than addRemoteOnce, which accepts a remote with the same URL: the new repository's
    // URL is not known yet, so a name already in use is refused before anything is created.
    if (repo::remoteURL("", o.remote)) throw base::Error("remote " + base::quote(o.remote) + " already exists");
  }
  // Without this test, an existing path would stop the clone only after the repository had been
  // created on the server.
  if (o.clone && std::filesystem::exists(name)) {
    throw base::Error("destination " + base::quote(name) + " already exists");
  }
  api::Client& client = ctx.instanceClient();
  const api::Request request = api::createRepo(o.org, {name, o.description, o.isPrivate, o.init, o.defaultBranch});
  const api::HttpResponse response = client.send(request);
  // The parsed form supplies the name and addresses used below, while the raw body is what the
  // function returns.
  const auto created = api::Result<api::Repo>(response);
  // Flushed before git starts, so the user sees that the repository exists even if the clone or
  // the new remote then fails.
  ctx.textOut() << "Created repository " << created.FullName << ": " << created.HTMLURL << "\n" << std::flush;
  if (o.clone) cloneWithUpstream(chosenCloneURL(ctx, created.CloneURL, created.SSHURL), name, {}, std::nullopt);
  if (!o.remote.empty()) addRemoteOnce(ctx, o.remote, chosenCloneURL(ctx, created.CloneURL, created.SSHURL));
  return {response.body};
}

/// Waits until the fork `fork` can be read: the server makes it in the background.
void waitForFork(api::Client& client, const RepoName& fork) {
  Spinner spinner("Waiting for " + fork.fullName() + " to be ready");
  // A steady clock keeps the limit right when the system time is changed during the wait.
  const auto deadline = std::chrono::steady_clock::now() + kForkWait;
  const api::Request read = api::getRepo(fork.owner, fork.name);
  while (true) {
    const api::HttpResponse response = client.send(read);
    // Only 404 means "not there yet". Any other status ends the wait at once, and checkedBody
    // decides whether it is an error.
    if (response.status != 404) {
      api::checkedBody(response);
      return;
    }
    // Tested after a read, so at least one read is made and one more follows the last pause. The
    // whole wait can therefore run somewhat past 30 s.
    if (std::chrono::steady_clock::now() >= deadline) {
      throw base::Error("fork " + fork.fullName() + " did not appear within " + std::to_string(kForkWait.count()) + " s");
    }
    // Sleeping in short slices keeps the spinner moving between two reads.
    for (auto slept = std::chrono::milliseconds(0); slept < kForkPoll; slept += std::chrono::milliseconds(50)) {
      spinner.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
}

// Works in a fixed order: local checks, fork request, wait until the fork can be read, then the
// remote or the clone. The checks come first because a fork already made is not removed when a
// later step throws.
Outcome forkRepo(Context& ctx, const ForkOptions& o, const Args& args) {
  if (!o.org.empty()) checkOwner(o.org, "organization");
  if (!o.forkName.empty()) checkOwner(o.forkName, "fork name");
  if (o.clone && o.remote) throw base::Error("--clone and --remote cannot be used together");
  const RepoTarget target = resolveRepoTarget(ctx, firstArg(args), givenInstance(ctx.command()));
  if (o.remote) {
    // The fork becomes a remote of the working tree it was made from only.
    const repo::Info& here = ctx.repository().info;
    // Without this, forking a/b from inside a checkout of c/d would give c/d a remote that points
    // to an unrelated repository.
    if (here.Owner != target.repo.owner || here.Name != target.repo.name) {
      throw base::Error("--remote needs the repository of the current working tree");
    }
  }
  // Taken from the request and not from the answer, so that the path can be tested before the fork
  // is made.
  const std::string destination = o.forkName.empty() ? target.repo.name : o.forkName;
  if (o.clone && std::filesystem::exists(destination)) {
    throw base::Error("destination " + base::quote(destination) + " already exists");
  }
  api::Client& client = *target.client;
  const api::Request request = api::forkRepo(target.repo.owner, target.repo.name, o.org, o.forkName);
  const api::HttpResponse response = client.send(request);
  const auto fork = api::Result<api::Repo>(response);
  // The owner is read from the answer because without an organization the request does not say who
  // will own the fork. Both the wait and the remote's name depend on it.
  const std::optional<RepoName> forkName = splitRepoName(fork.FullName);
  if (!forkName) throw base::Error("the server's answer names no fork: " + base::quote(fork.FullName));
  // The answer to the fork request can arrive before the fork is readable, so git must not be
  // started until this returns.
  waitForFork(client, *forkName);
  ctx.textOut() << "Forked " << target.repo.fullName() << " to " << fork.FullName << "\n" << std::flush;
  const std::string forkURL = chosenCloneURL(ctx, fork.CloneURL, fork.SSHURL);
  // A fork named alice/tool is added as remote `alice`.
  if (o.remote) addRemoteOnce(ctx, forkName->owner, forkURL);
  if (o.clone) {
    // The original is read again to get its clone addresses, so the upstream remote does not
    // depend on the fork's answer containing a parent.
    const auto original = api::fetch<api::Repo>(client, api::getRepo(target.repo.owner, target.repo.name));
    cloneWithUpstream(forkURL, destination, {}, chosenCloneURL(ctx, original.CloneURL, original.SSHURL));
  }
  return {response.body};
}

void cloneRun(Context& ctx, const CloneOptions&, const Args& args) {
  // For `clone a/b dir -- --depth 1` the arguments are a/b, dir, --depth and 1, and two of them
  // are named. Without `--` all of them count as named.
  const std::size_t named = ctx.command().argsBeforeDash.value_or(args.size());
  // Can happen although the command demands at least one argument: in `clone -- --depth 1`
  // everything stands after the dash.
  if (named == 0) throw base::Error("missing repository: use OWNER/NAME or a URL");
  if (named > 2) throw base::Error("too many arguments; pass git clone flags after --");
  const RepoTarget target = resolveRepoTarget(ctx, args[0], givenInstance(ctx.command()));
  // This read supplies the clone addresses and also the parent, from which upstreamURL derives the
  // second remote.
  const auto found = api::fetch<api::Repo>(*target.client, api::getRepo(target.repo.owner, target.repo.name));
  // The directory is always passed explicitly, since cloneWithUpstream needs the same path again
  // to add the remote.
  const std::string dir = named == 2 ? args[1] : target.repo.name;
  // Empty when no `--` was given, because `named` then equals the number of arguments.
  const std::vector<std::string> gitFlags(args.begin() + static_cast<std::ptrdiff_t>(named), args.end());
  const std::string url = chosenCloneURL(ctx, found.CloneURL, found.SSHURL);
  cloneWithUpstream(url, dir, gitFlags, upstreamURL(ctx, found));
}

// Checks and asks, but does not delete: the delete request is returned together with its success
// message, and nullopt means that nothing will be sent.
std::optional<Call> deleteCall(Context& ctx, const DeleteOptions& o, const Args& args) {
  const RepoTarget target = resolveRepoTarget(ctx, args[0], givenInstance(ctx.command()));
  const std::string fullName = target.repo.fullName();
  // Without a terminal nobody can answer the question, so this is refused before any request is
  // made.
  if (!o.yes && !isTerminal()) throw base::Error("--yes is required when standard input is not a terminal");
  // Nothing is asked about a repository that is not there.
  api::checkedBody(target.client->send(api::getRepo(target.repo.owner, target.repo.name)));
  if (!o.yes) {
    const std::string answer =
        askLine(ctx.err(), ctx.in(), "Type " + fullName + " to delete the repository and all its data: ");
    // The answer has to match the full OWNER/NAME; anything else, such as "y", aborts without a
    // delete request.
    if (!singleWordIn(answer, {fullName})) {
      ctx.err() << "Aborted.\n";
      return std::nullopt;
    }
  }
  return Call{.request = api::deleteRepo(target.repo.owner, target.repo.name),
              .done = "Deleted repository " + fullName, .client = target.client};
}

/// "repository OWNER/NAME not found": the repository the argument names, else the current one.
std::string repoNotFound(Context& ctx, const Args& args) {
  // `name` is overwritten only once a lookup or parse has succeeded, so after an exception it
  // still holds what the user typed. Exceptions are swallowed because this text is itself part of
  // reporting an error, which a second one would hide.
  std::string name = args.empty() ? givenRepo(ctx.command()) : args[0];
  try {
    if (name.empty()) name = ctx.repository().info.Owner + "/" + ctx.repository().info.Name;
    else name = args.empty() ? checkedRepoFlag(name).ref.fullName() : parseRepoName(name).fullName();
  } catch (const std::exception&) {
    // named as typed
  }
  return "repository " + name + " not found";
}

}  // namespace

// The handlers come in three kinds. `call` (view, list, delete) hands back a request or nullopt,
// `produce` (create, fork) sends its own requests and returns the server's body, and `run` (clone)
// does all the work and returns nothing. A new command should pick the kind that fits its number
// of requests and its output.
CommandTable repoCommands() {
  return {
      group("", "repo", "Manage repositories"),
      command("repo", CommandDecl<ViewOptions, api::Repo>{
                          .use = "view [OWNER/NAME]",
                          .shortText = "Show a repository",
                          .json = JsonRule::ServerAnswer,
                          .scope = Scope::RepositoryOrInstance,
                          .args = cmd::Args::atMost(1),
                          .validators = {repoNameArg()},
                          .complete = completeRepoNames,
                          .flags =
                              [](cmd::Command& c, ViewOptions& o) {
                                defineWebFlag(c, o.web);
                              },
                          .call = viewCall,
                          .render = renderRepo,
                          .notFound = repoNotFound,
                      }),
      command("repo", CommandDecl<ListOptions, std::vector<api::Repo>>{
                          .use = "list [OWNER]",
                          .shortText = "List repositories of the user, an organization or another user",
                          .json = JsonRule::ServerAnswer,
                          .scope = Scope::Instance,
                          .args = cmd::Args::atMost(1),
                          .complete = [](const Session& s) { return firstArgOnly(completeOwners(s)); },
                          .flags =
                              [](cmd::Command& c, ListOptions& o) {
                                // The default of 30 is also the initial value of
                                // ListOptions::limit, so change both together.
                                defineLimitFlag(c, o.limit, 30, "max number of repositories");
                              },
                          .call = listCall,
                          .render = renderRepoList,
                      }),
      command("repo", CommandDecl<CreateOptions>{
                          .use = "create <name>",
                          .shortText = "Create a repository",
                          .json = JsonRule::ServerAnswer,
                          .scope = Scope::Instance,
                          .args = cmd::Args::exactly(1),
                          .flags =
                              [](cmd::Command& c, CreateOptions& o) {
                                // The flags are bound to the fields of `o` by address, so each
                                // empty or false default here has to agree with what createRepo
                                // takes as "not given".
                                auto& f = c.flags();
                                f.stringVar(&o.org, "org", 0, "", "create it in this organization (`org`)");
                                f.boolVar(&o.isPrivate, "private", 0, false, "make it private");
                                f.stringVar(&o.description, "description", 'd', "", "repository description `text`");
                                f.boolVar(&o.init, "init", 0, false, "start it with a README commit");
                                f.stringVar(&o.defaultBranch, "default-branch", 0, "", "name of the default `branch`");
                                f.boolVar(&o.clone, "clone", 0, false, "clone it into ./<name>");
                                f.stringVar(&o.remote, "remote", 0, "", "add it as this `remote` of the working tree");
                              },
                          .flagCompletion = {{"org", completeOwners}},
                          .produce = createRepo,
                      }),
      command("repo", CommandDecl<ForkOptions>{
                          .use = "fork [OWNER/NAME]",
                          .shortText = "Fork a repository",
                          .json = JsonRule::ServerAnswer,
                          .scope = Scope::RepositoryOrInstance,
                          .args = cmd::Args::atMost(1),
                          .validators = {repoNameArg()},
                          .complete = completeRepoNames,
                          .flags =
                              [](cmd::Command& c, ForkOptions& o) {
                                auto& f = c.flags();
                                f.stringVar(&o.org, "org", 0, "", "fork into this organization (`org`)");
                                f.stringVar(&o.forkName, "fork-name", 0, "", "`name` of the fork");
                                f.boolVar(&o.clone, "clone", 0, false, "clone the fork, with the original as upstream");
                                f.boolVar(&o.remote, "remote", 0, false, "add the fork as a remote of the working tree");
                              },
                          .flagCompletion = {{"org", completeOwners}},
                          .produce = forkRepo,
                          .notFound = repoNotFound,
                      }),
      command("repo", CommandDecl<CloneOptions>{
                          .use = "clone <OWNER/NAME|URL> [DIRECTORY] [--] [GIT-CLONE-FLAGS...]",
                          .shortText = "Clone a repository",
                          .json = JsonRule::None,
                          .scope = Scope::Instance,
                          .args = cmd::Args::atLeast(1),
                          .validators = {repoNameArg()},
                          .complete = completeRepoNames,
                          .run = cloneRun,
                          .notFound = repoNotFound,
                      }),
      command("repo", CommandDecl<DeleteOptions>{
                          .use = "delete <OWNER/NAME>",
                          .shortText = "Delete a repository",
                          .json = JsonRule::None,
                          .scope = Scope::Instance,
                          .args = cmd::Args::exactly(1),
                          .validators = {repoNameArg()},
                          .complete = completeRepoNames,
                          .flags =
                              [](cmd::Command& c, DeleteOptions& o) {
                                // Setting this skips both the terminal check and the typed
                                // confirmation in deleteCall, but not the read that shows the
                                // repository exists.
                                defineYesFlag(c, o.yes);
                              },
                          .call = deleteCall,
                          .notFound = repoNotFound,
                      }),
  };
}

}  // namespace vorl::cli
