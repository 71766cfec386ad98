/*
 * Builds the functions that offer shell completion candidates for arguments and flag values. A
 * provider is made once from the Session and does its work when called: withContext opens a
 * Context, the body fetches records or reads the working tree, and offer pairs the candidates with
 * a directive for the shell. Failures inside such a body come out as a lone error directive.
 * Wrappers such as firstThen, firstArgOnly and commaList choose by argument position or rewrite
 * the typed word around another provider. Candidates are either plain values or a value, a tab and
 * a description.
 */
#include "cli/completion/completion.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>
#include <type_traits>
#include <utility>

#include "api/paging.h"
#include "api/actions.h"
#include "api/comments.h"
#include "api/issues.h"
#include "api/labels.h"
#include "api/milestones.h"
#include "api/notifications.h"
#include "api/pulls.h"
#include "api/releases.h"
#include "api/search.h"
#include "api/tracking.h"
#include "api/users.h"
#include "base/duration.h"
#include "base/error.h"
#include "base/timefmt.h"
#include "base/utf8.h"
#include "cli/core/client_setup.h"
#include "cli/core/instance.h"
#include "cmd/command.h"

namespace vorl::cli {
namespace {

using Args = std::vector<std::string>;

// Length limit, in code points, that firstLine applies to comment bodies, release titles and
// notification titles in descriptions.
constexpr std::size_t kCommentPreview = 60;
constexpr int64_t kReposPerPage = 50;
// Bounds the work behind a single completion: with full pages of 50, at most 20 * 50 = 1000
// repositories are read, and those beyond that are not offered.
constexpr int64_t kMaxRepoPages = 20;
constexpr std::chrono::seconds kInstanceRequestLimit{5};

// File completion is off unless the caller passes another directive. A caller that adds a flag
// such as DirectiveKeepOrder replaces this default and so has to repeat DirectiveNoFileComp.
cmd::Completion offer(std::vector<std::string> candidates, unsigned directive = cmd::DirectiveNoFileComp) {
  return {std::move(candidates), directive};
}

cmd::Completion nothing() { return offer({}); }

/// A provider over the run's Context: `body(ctx, args)` gives the candidates; any failure
/// (no repository, no token, an unreachable server, a bad answer) gives "error" alone.
template <typename Body>
cmd::CompletionFunc withContext(const Session& session, Body body) {
  // The session is captured by reference and must outlive the returned function, while `body` is
  // copied into it.
  return [&session, body](cmd::Command& command, const Args& args, const std::string& word) {
    try {
      // Built inside the try block and anew for each call, so a failure while setting up the
      // Context is also turned into the error directive.
      Context ctx(session, command, /*completing=*/true);
      // The body's signature picks the form at compile time: bodies that need the command's flags
      // or the typed word take four parameters, the others take just the Context and the
      // arguments.
      if constexpr (std::is_invocable_v<Body, Context&, cmd::Command&, const Args&, const std::string&>) {
        return body(ctx, command, args, word);
      } else {
        return body(ctx, args);
      }
    } catch (const std::exception&) {
      // Candidates gathered before the exception are dropped, so a partial list is not offered as
      // if it were complete.
      return cmd::Completion{{}, cmd::DirectiveError};
    }
  };
}

/// The names of the records `list` answers with (secrets, variables), first argument only.
template <typename Record>
cmd::CompletionFunc actionsNames(const Session& session, api::Request (*list)(const api::RepoRef&)) {
  // firstArgOnly sits outside withContext, so once an argument is given neither a Context nor a
  // request is made.
  return firstArgOnly(withContext(session, [list](Context& ctx, const Args&) {
    api::Client& client = ctx.client();
    std::vector<std::string> names;
    for (const auto& record : api::fetch<std::vector<Record>>(client, list(ctx.repo()))) names.push_back(record.Name);
    return offer(std::move(names));
  }));
}

/// The first argument with `first`, every later one with `later`.
cmd::CompletionFunc firstThen(cmd::CompletionFunc first, cmd::CompletionFunc later) {
  return [first = std::move(first), later = std::move(later)](cmd::Command& command, const Args& args,
                                                              const std::string& word) {
    // The chosen provider gets the full argument list, including the first argument. `later` must
    // therefore not be wrapped in firstArgOnly or refuse non-empty arguments, or it would offer
    // nothing.
    return (args.empty() ? first : later)(command, args, word);
  };
}

/// The issue as first argument, then `second` for the second with the issue number in hand;
/// nothing after that.
template <typename Second>
cmd::CompletionFunc issueThen(const Session& session, Second second) {
  // firstThen calls the second provider with at least one argument, which makes args.front() valid
  // here. With two or more arguments both positions are filled, and the check returns before
  // `second` can send a request.
  return firstThen(completeIssues(session), withContext(session, [second](Context& ctx, const Args& args) {
                     if (args.size() > 1) return nothing();
                     return second(ctx, args.front());
                   }));
}

// Gives for example "me/app@dev" for a record by dev in me/app.
std::string repoAuthor(const api::RepoRef& repo, const api::User& author) {
  return repo.fullName() + "@" + author.Login;
}

// Without labels the text stays as it is, so no trailing spaces are left behind.
std::string withLabels(std::string text, const std::vector<api::Label>& labels) {
  if (!labels.empty()) text += "  " + api::joinedLabelNames(labels);
  return text;
}

// Issues or pull requests of `state`, numbered candidates described by `describe`; when
// closed ones are offered too, open ones come first and each says its state.
template <typename Record, typename Fetch, typename Describe>
cmd::CompletionFunc numberedProvider(const Session& session, const std::string& state, Fetch fetch,
                                     Describe describe) {
  return withContext(session, [state, fetch, describe](Context& ctx, const Args& args) {
    // Checked before the fetch, so a filled position costs no request.
    if (!args.empty()) return nothing();
    std::vector<Record> records = fetch(ctx, state);
    // True for "closed" as well as "all", so closed-only lists also show the state. openFirst then
    // has no open records to move and keeps the order received.
    const bool mixed = state != "open";
    if (mixed) records = openFirst(std::move(records));
    std::vector<std::string> candidates;
    for (const auto& record : records) candidates.push_back(describe(record, ctx.repo(), mixed));
    return offer(std::move(candidates));
  });
}

cmd::CompletionFunc issueProvider(const Session& session, const std::string& state) {
  const auto fetch = [](Context& ctx, const std::string& s) {
    return api::fetch<std::vector<api::Issue>>(ctx.client(), api::listFirstIssues(ctx.repo(), s));
  };
  return numberedProvider<api::Issue>(session, state, fetch, issueCandidate);
}

cmd::CompletionFunc pullProvider(const Session& session, const std::string& state) {
  const auto fetch = [](Context& ctx, const std::string& s) {
    return api::fetch<std::vector<api::PullRequest>>(ctx.client(), api::listFirstPulls(ctx.repo(), s));
  };
  return numberedProvider<api::PullRequest>(session, state, fetch, pullCandidate);
}

cmd::CompletionFunc milestoneProvider(const Session& session, const std::string& state) {
  return withContext(session, [state](Context& ctx, const Args& args) {
    // Only the "all" variant stops after an argument. The "open" one also completes the
    // --milestone flag through templateFlagCompletion, where arguments may already stand on the
    // line.
    if (state == "all" && !args.empty()) return nothing();
    api::Client& client = ctx.client();
    std::vector<std::string> titles;
    for (const auto& m : api::fetch<std::vector<api::Milestone>>(client, api::listMilestones(ctx.repo(), state, 50))) {
      titles.push_back(m.Title);
    }
    return offer(std::move(titles));
  });
}

cmd::CompletionFunc issueThenReactions(const Session& session) {
  return firstThen(completeIssues(session), completeEnum(reactionNames()));
}

/// The value of `command`'s flag `name` as typed so far; empty when it has no such flag.
std::string flagText(cmd::Command& command, std::string_view name) {
  // A missing flag reads the same as an empty one, so callers can ask for a flag that the command
  // does not define.
  const cmd::Flag* flag = command.findFlag(name);
  return flag != nullptr ? flag->stringValue : std::string();
}

/// The owner part of "owner/name"; nullopt without a "/".
std::optional<std::pair<std::string, std::string>> splitFullName(const std::string& fullName) {
  // Splits at the first slash and drops it: "me/app" gives "me" and "app", and "a/b/c" gives "a"
  // and "b/c".
  const auto slash = fullName.find('/');
  if (slash == std::string::npos) return std::nullopt;
  return std::pair{fullName.substr(0, slash), fullName.substr(slash + 1)};
}

}  // namespace

cmd::CompletionFunc completeEnum(std::vector<std::string> values) {
  // `values` is copied into each answer, so the returned function can be called repeatedly.
  return [values = std::move(values)](cmd::Command&, const Args&, const std::string&) { return offer(values); };
}

cmd::CompletionFunc commaList(cmd::CompletionFunc inner) {
  return [inner = std::move(inner)](cmd::Command& command, const Args& args, const std::string& word) {
    // Splits the word after its last comma. For "bug,ui,do" the comma is at 6, so the prefix is
    // "bug,ui," and `inner` completes "do". Without a comma the prefix is empty and `inner` sees
    // the whole word.
    const auto comma = word.rfind(',');
    const std::string prefix = comma == std::string::npos ? "" : word.substr(0, comma + 1);
    std::set<std::string> given;
    for (std::size_t start = 0; start < prefix.size();) {
      // A non-empty prefix ends with a comma, so find succeeds on each pass and `start` reaches
      // prefix.size() after the last element. Trimming lets "bug, ui," count as holding "ui".
      const auto end = prefix.find(',', start);
      given.insert(base::trimSpace(std::string_view(prefix).substr(start, end - start)));
      start = end + 1;
    }
    cmd::Completion found = inner(command, args, word.substr(prefix.size()));
    // An error from `inner` keeps its directive but loses its candidates, and NoSpace is not added
    // to it.
    if ((found.directive & cmd::DirectiveError) != 0) return cmd::Completion{{}, found.directive};
    cmd::Completion result{{}, found.directive | cmd::DirectiveNoSpace};
    for (const auto& candidate : found.candidates) {
      // Compares the value without its description. When there is no tab, find gives npos and
      // substr takes the whole candidate.
      const std::string value = candidate.substr(0, candidate.find('\t'));
      // The prefix goes in front because the candidate replaces the whole word: after "bug,ui,"
      // the candidate "docs" is offered as "bug,ui,docs", and "ui" is left out.
      if (given.count(value) == 0) result.candidates.push_back(prefix + candidate);
    }
    return result;
  };
}

cmd::CompletionFunc firstArgOnly(cmd::CompletionFunc inner) {
  return [inner = std::move(inner)](cmd::Command& command, const Args& args, const std::string& word) {
    if (!args.empty()) return nothing();
    return inner(command, args, word);
  };
}

cmd::CompletionFunc completeLabels(const Session& session) {
  return withContext(session, [](Context& ctx, const Args&) {
    api::Client& client = ctx.client();
    std::vector<std::string> names;
    for (const auto& label : api::fetch<std::vector<api::Label>>(client, api::listLabels(ctx.repo()))) {
      names.push_back(label.Name);
    }
    return offer(std::move(names));
  });
}

cmd::CompletionFunc completeSecretNames(const Session& session) {
  return actionsNames<api::Secret>(session, api::listSecrets);
}

cmd::CompletionFunc completeVariableNames(const Session& session) {
  return actionsNames<api::Variable>(session, api::listVariables);
}

cmd::CompletionFunc completeWorkflowFiles(const Session& session) {
  return firstArgOnly(withContext(session, [](Context& ctx, const Args&) {
    // The set merges both folders: a file name found in each is offered once, and the names come
    // out sorted.
    std::set<std::string> files;
    for (const char* folder : {".forgejo/workflows", ".gitea/workflows"}) {
      std::error_code ec;
      // With the error code, a folder that can't be opened yields an empty range instead of an
      // exception, so either folder may be absent.
      for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ctx.dir()) / folder, ec)) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file(ec) && (extension == ".yml" || extension == ".yaml")) {
          files.insert(entry.path().filename().string());
        }
      }
    }
    return offer({files.begin(), files.end()});
  }));
}

cmd::CompletionFunc completeMilestones(const Session& session) { return milestoneProvider(session, "open"); }

cmd::CompletionFunc completeMilestonesAll(const Session& session) { return milestoneProvider(session, "all"); }

cmd::CompletionFunc completeAssignees(const Session& session) {
  return withContext(session, [](Context& ctx, const Args&) {
    std::vector<std::string> candidates;
    api::Client& client = ctx.client();
    for (const auto& user : api::fetch<std::vector<api::User>>(client, api::listAssignees(ctx.repo()))) {
      // The tab starts the description, so it is added only when there is a full name to follow
      // it.
      candidates.push_back(user.FullName.empty() ? user.Login : user.Login + "\t" + user.FullName);
    }
    return offer(std::move(candidates));
  });
}

cmd::CompletionFunc completeIssues(const Session& session) { return issueProvider(session, "all"); }

cmd::CompletionFunc completeOpenIssues(const Session& session) { return issueProvider(session, "open"); }

cmd::CompletionFunc completeClosedIssues(const Session& session) { return issueProvider(session, "closed"); }

cmd::CompletionFunc completePRs(const Session& session) { return pullProvider(session, "all"); }

cmd::CompletionFunc completeOpenPRs(const Session& session) { return pullProvider(session, "open"); }

cmd::CompletionFunc completeClosedPRs(const Session& session) { return pullProvider(session, "closed"); }

cmd::CompletionFunc completeCommentArgs(const Session& session) {
  return issueThen(session, [](Context& ctx, const std::string& number) {
    std::vector<std::string> candidates;
    for (const auto& c : api::fetch<std::vector<api::Comment>>(ctx.client(), api::listComments(ctx.repo(), number))) {
      // The id is the value that lands on the command line, while author and text serve as its
      // description. firstLine keeps a comment of several lines from breaking the one-line
      // candidate.
      candidates.push_back(std::to_string(c.ID) + "\t" + c.User.Login + ": " + firstLine(c.Body, kCommentPreview));
    }
    return offer(std::move(candidates), cmd::DirectiveNoFileComp | cmd::DirectiveKeepOrder);
  });
}

cmd::CompletionFunc completeTimeArgs(const Session& session) {
  return issueThen(session, [](Context& ctx, const std::string& number) {
    std::vector<std::string> candidates;
    const auto times = api::fetch<std::vector<api::TrackedTime>>(ctx.client(), api::listIssueTrackedTimes(ctx.repo(), number));
    for (const auto& t : times) {
      candidates.push_back(std::to_string(t.ID) + "\t" + base::formatDuration(t.Time) + " " + t.UserName + " " +
                           base::formatDate(t.Created));
    }
    // KeepOrder asks the shell not to sort, which would otherwise lose the order of the server's
    // answer.
    return offer(std::move(candidates), cmd::DirectiveNoFileComp | cmd::DirectiveKeepOrder);
  });
}

cmd::CompletionFunc completeIssueReactionAddArgs(const Session& session) { return issueThenReactions(session); }

cmd::CompletionFunc completeIssueReactionRemoveArgs(const Session& session) { return issueThenReactions(session); }

cmd::CompletionFunc completeIssueLabelArgs(const Session& session) {
  // completeLabels ignores its arguments, so labels are offered for the second argument and each
  // one after it.
  return firstThen(completeIssues(session), completeLabels(session));
}

cmd::CompletionFunc completeOwners(const Session& session) {
  // Takes the four-parameter form because instanceCompletionClient reads --instance from the
  // command.
  return withContext(session, [](Context& ctx, cmd::Command& command, const Args&, const std::string&) {
    api::Client client = instanceCompletionClient(ctx, command);
    std::vector<std::string> owners;
    std::set<std::string> seen;
    for (const auto& fullName : visibleRepos(client)) {
      const auto parts = splitFullName(fullName);
      // insert reports whether the owner is new, so an owner with several repositories is listed
      // once, at the place of its first one.
      if (parts && seen.insert(parts->first).second) owners.push_back(parts->first);
    }
    return offer(std::move(owners));
  });
}

cmd::CompletionFunc completeRepos(const Session& session) {
  return withContext(session, [](Context& ctx, cmd::Command& command, const Args&, const std::string&) {
    const std::string owner = flagText(command, "owner");
    api::Client client = instanceCompletionClient(ctx, command);
    // The form of the candidates follows the flag: without --owner they are "owner/name", with it
    // just the name.
    return offer(reposOf(visibleRepos(client), owner));
  });
}

cmd::CompletionFunc completeRepoNames(const Session& session) {
  return firstArgOnly(withContext(session, [](Context& ctx, cmd::Command& command, const Args&, const std::string& word) {
    api::Client client = instanceCompletionClient(ctx, command);
    const std::vector<std::string> fullNames = visibleRepos(client);
    const auto slash = word.find('/');
    if (slash == std::string::npos) {
      // The owner first, kept open for the name that follows.
      std::vector<std::string> owners;
      std::set<std::string> seen;
      for (const auto& fullName : fullNames) {
        const auto parts = splitFullName(fullName);
        if (parts && seen.insert(parts->first).second) owners.push_back(parts->first + "/");
      }
      // NoSpace leaves the cursor right after the slash, so the next completion takes the branch
      // below with the owner in hand.
      return offer(std::move(owners), cmd::DirectiveNoFileComp | cmd::DirectiveNoSpace);
    }
    // The slash is kept in the compared prefix: "me/" matches "me/app" but not "meg/app". The
    // match is case-sensitive, unlike reposOf, and whatever follows the slash in the word is not
    // used to filter.
    const std::string owner = word.substr(0, slash + 1);
    std::vector<std::string> names;
    for (const auto& fullName : fullNames) {
      if (fullName.starts_with(owner)) names.push_back(fullName);
    }
    return offer(std::move(names));
  }));
}

cmd::CompletionFunc completeReleaseTags(const Session& session, bool filesAfter) {
  return withContext(session, [filesAfter](Context& ctx, cmd::Command&, const Args& args, const std::string&) {
    // The tag fills the first position. After it the shell either completes file names itself or
    // is told to offer nothing, and neither case needs a request.
    if (!args.empty()) return offer({}, filesAfter ? cmd::DirectiveDefault : cmd::DirectiveNoFileComp);
    api::Client& client = ctx.client();
    std::vector<std::string> candidates;
    for (const auto& r : api::fetch<std::vector<api::Release>>(client, api::listReleases(ctx.repo(), 50, 1))) {
      // An untitled release is offered as the bare tag. A title is cut to one line, since a
      // newline would split the candidate.
      candidates.push_back(r.Name.empty() ? r.TagName : r.TagName + "\t" + firstLine(r.Name, kCommentPreview));
    }
    return offer(std::move(candidates), cmd::DirectiveNoFileComp | cmd::DirectiveKeepOrder);
  });
}

cmd::CompletionFunc completeReleaseFiles(const Session& session) {
  return withContext(session, [](Context& ctx, cmd::Command&, const Args& args, const std::string&) {
    api::Client& client = ctx.client();
    // Arguments after the first are ignored, so the release stays the same however many file names
    // are already given.
    const api::Request request = args.empty() ? api::getLatestRelease(ctx.repo()) : api::getReleaseByTag(ctx.repo(), args[0]);
    std::vector<std::string> names;
    for (const auto& asset : api::fetch<api::Release>(client, request).Assets) names.push_back(asset.Name);
    return offer(std::move(names));
  });
}

cmd::CompletionFunc completeNotifications(const Session& session) {
  return withContext(session, [](Context& ctx, cmd::Command&, const Args&, const std::string&) {
    api::Client& client = ctx.instanceClient();
    // Set before the fetch, because the limit has to be on the client when the request is sent.
    client.setTimeout(kInstanceRequestLimit);
    std::vector<std::string> candidates;
    for (const auto& n : api::fetch<std::vector<api::Notification>>(client, api::listNotifications({false, "", 50, 1}))) {
      candidates.push_back(std::to_string(n.ID) + "\t" + firstLine(n.Subject.Title, kCommentPreview));
    }
    return offer(std::move(candidates), cmd::DirectiveNoFileComp | cmd::DirectiveKeepOrder);
  });
}

const std::vector<std::string>& reactionNames() {
  // Built on the first call and shared afterwards. Callers get a reference, and completeEnum takes
  // its vector by value and so works on a copy.
  static const std::vector<std::string> names{"+1", "-1", "laugh", "confused", "heart", "hooray", "rocket", "eyes"};
  return names;
}

api::Client instanceCompletionClient(Context& ctx, cmd::Command& command) {
  const Instance inst = resolveInstance(ctx.dir(), flagText(command, "instance"));
  api::Client client = newInstanceClient(ctx, inst);
  // The limit goes on before the client is handed out, so it covers the requests visibleRepos
  // sends with it.
  client.setTimeout(kInstanceRequestLimit);
  return client;
}

std::vector<std::string> visibleRepos(api::Client& client) {
  const auto first = api::fetch<api::RepoSearch>(client, api::searchRepos(1, kReposPerPage));
  int64_t pages = 1;
  const auto onFirst = static_cast<int64_t>(first.Repos.size());
  // Divides by the count page 1 really held, as a server may cap pages below 50: 30 of 100 gives
  // (100 + 29) / 30 = 4 pages. An empty first page skips this, which also avoids dividing by zero,
  // and the result is capped at kMaxRepoPages.
  if (onFirst > 0 && onFirst < first.Total) pages = std::min((first.Total + onFirst - 1) / onFirst, kMaxRepoPages);

  // The further pages at once, through the one pager.
  std::vector<std::vector<api::Repo>> found;
  std::string failed;
  const std::vector<api::HttpResponse> answers =
      api::readPagesAtOnce(client, [](int64_t page, int64_t perPage) { return api::searchRepos(page, perPage); }, 2,
                           pages, kReposPerPage);
  // Each answer is decoded in its own try block, so the error names all failed pages and not just
  // the first. Index 0 holds page 2, hence i + 2.
  for (std::size_t i = 0; i < answers.size(); ++i) {
    try {
      found.push_back(api::Result<api::RepoSearch>(answers[i]).Repos);
    } catch (const std::exception& e) {
      const std::string failure = "page " + std::to_string(i + 2) + ": " + e.what();
      failed += failed.empty() ? failure : "; " + failure;
    }
  }
  // Thrown after the loop, before names are merged. Under withContext the message is dropped and
  // the completion ends in the error directive.
  if (!failed.empty()) throw base::Error(failed);

  // The ordered set sorts the names and keeps a repository that turns up on two pages from being
  // listed twice.
  std::set<std::string> names;
  for (const auto& repo : first.Repos) names.insert(repo.FullName);
  for (const auto& page : found) {
    for (const auto& repo : page) names.insert(repo.FullName);
  }
  // A record without a full name would otherwise become an empty candidate.
  names.erase("");
  return {names.begin(), names.end()};
}

std::vector<std::string> reposOf(std::vector<std::string> fullNames, const std::string& owner) {
  // Full names are returned unchanged here, while the path below strips the owner: "Me" over
  // "me/app" and "you/x" gives just "app".
  if (owner.empty()) return fullNames;
  const std::string wanted = base::toLowerUnicode(owner);
  std::vector<std::string> names;
  for (const auto& fullName : fullNames) {
    const auto parts = splitFullName(fullName);
    // Entries without a slash have no owner to compare and are skipped.
    if (parts && base::toLowerUnicode(parts->first) == wanted) names.push_back(parts->second);
  }
  return names;
}

std::string firstLine(std::string_view text, std::size_t max) {
  // `start` moves past each newline and the loop ends once it exceeds the size. Empty or all-blank
  // text falls through to the empty result.
  for (std::size_t start = 0; start <= text.size();) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line = base::trimSpace(text.substr(start, end - start));
    if (!line.empty()) {
      if (max == 0) return {};
      // Length is counted in code points, not bytes, so the cut can't fall inside a multi-byte
      // UTF-8 character.
      const std::u32string points = base::toCodePoints(line);
      if (points.size() <= max) return line;
      std::string cut;
      // Keeps max - 1 code points to leave room for the ellipsis: with max 5, "abcdefg" becomes
      // "abcd" plus the ellipsis. With max 1 only the ellipsis remains.
      for (std::size_t i = 0; i + 1 < max; ++i) base::appendUtf8(cut, points[i]);
      return cut + "\u2026";
    }
    start = end + 1;
  }
  return {};
}

// An open issue 12 in me/app gives "12", a tab, then "open  Fix crash  me/app@dev" and its labels
// after two more spaces. Without `withState` the description starts at the title.
std::string issueCandidate(const api::Issue& issue, const api::RepoRef& repo, bool withState) {
  std::string text = withState ? issue.State + "  " : "";
  text += issue.Title + "  " + repoAuthor(repo, issue.User);
  return std::to_string(issue.Number) + "\t" + withLabels(std::move(text), issue.Labels);
}

std::string pullCandidate(const api::PullRequest& pull, const api::RepoRef& repo, bool withState) {
  std::string text = withState ? pull.State + "  " : "";
  // The arrow points from the head branch to the base it would be merged into, as in "main ← fix".
  text += pull.Title + "  " + pull.Base.Ref + " \u2190 " + pull.Head.Ref + "  " + repoAuthor(repo, pull.User);
  return std::to_string(pull.Number) + "\t" + withLabels(std::move(text), pull.Labels);
}

FlagCompleters templateFlagCompletion(bool assignees) {
  // The providers are stored as functions that still need a Session, so nothing is fetched while
  // the table is built.
  FlagCompleters completers{{"label", completeLabels}, {"milestone", completeMilestones}};
  if (assignees) {
    // commaList makes this flag's value complete one login at a time and leaves out those already
    // typed. The label and milestone providers above are not wrapped, so their values are
    // completed as a whole.
    completers.push_back({"assignees", [](const Session& s) { return commaList(completeAssignees(s)); }});
  }
  return completers;
}

}  // namespace vorl::cli
