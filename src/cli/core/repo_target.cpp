/*
 * Works out which repository a command means and pairs it with the client and web address that
 * reach it. The parsing functions work on text alone and throw on bad input, so a malformed
 * argument is refused before a client is looked up for it. resolveRepoTarget tries an explicit
 * argument, then the -R value, then the working directory's repository. instanceTarget leaves the
 * repository empty, and its caller fills that in.
 */
#include "cli/core/repo_target.h"

#include "base/error.h"
#include "base/quote.h"
#include "base/url.h"
#include "cli/core/scope.h"
#include "repo/repo.h"

namespace vorl::cli {
namespace {

[[noreturn]] void refuse(std::string_view text) {
  throw base::Error("invalid repository " + base::quote(text) + ": use OWNER/NAME");
}

bool looksLikeURL(std::string_view text) {
  if (text.find("://") != std::string_view::npos) return true;
  // scp-like: user@host:path
  const auto at = text.find('@');
  // With no "/" at all, find returns npos, which is greater than the colon's position, so
  // "git@host:name" also counts as a URL and goes to the remote parser.
  return at != std::string_view::npos && text.find(':', at) != std::string_view::npos &&
         text.find('/') > text.find(':', at);
}

}  // namespace

bool validRepoPart(std::string_view text) {
  // Since "/" is not in the allowed set and the dot names are refused here, an accepted part is
  // always a single path segment.
  if (text.empty() || text == "." || text == "..") return false;
  for (const char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter && c != '-' && c != '_' && c != '.') return false;
  }
  return true;
}

std::optional<RepoName> splitRepoName(std::string_view fullName) {
  const auto slash = fullName.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  // The cut is at the first "/", so "a/b/c" leaves "b/c" as the name, which validRepoPart then
  // refuses for its slash. The host stays empty, which resolveRepoTarget reads as "no URL given".
  RepoName parsed{"", std::string(fullName.substr(0, slash)), std::string(fullName.substr(slash + 1))};
  if (!validRepoPart(parsed.owner) || !validRepoPart(parsed.name)) return std::nullopt;
  return parsed;
}

RepoName parseRepoName(std::string_view text) {
  RepoName parsed;
  if (looksLikeURL(text)) {
    repo::Info info;
    try {
      info = repo::parseRemoteURL(text);
    } catch (const std::exception&) {
      // Whatever the remote parser complains about, the user sees the one wording of refuse.
      refuse(text);
    }
    if (info.Host.empty()) refuse(text);
    parsed = {info.Host, info.Owner, info.Name};
  } else if (const auto split = splitRepoName(text)) {
    return *split;
  } else {
    refuse(text);
  }
  // Only the URL branch gets here; the OWNER/NAME branch returned parts that splitRepoName had
  // already checked.
  if (!validRepoPart(parsed.owner) || !validRepoPart(parsed.name)) refuse(text);
  return parsed;
}

cmd::ArgValidator repoNameArg() {
  // The parsed name is dropped: the validator reports a bad argument purely by the exception.
  return [](const std::string& arg) { parseRepoName(arg); };
}

void checkOwner(std::string_view text, std::string_view what) {
  if (!validRepoPart(text)) throw base::Error("invalid " + std::string(what) + " " + base::quote(text));
}

std::string RepoTarget::pageURL() const {
  return base::appendPathSegments(webBase, {repo.owner, repo.name});
}

RepoTarget instanceTarget(Context& ctx, const std::string& instance) {
  api::Client& client = ctx.instanceClient(instance);
  // The target borrows the client through a plain pointer and does not own it.
  return RepoTarget{{}, &client, ctx.instance(instance).url};
}

RepoTarget resolveRepoTarget(Context& ctx, const std::optional<std::string>& argument, const std::string& instance) {
  if (!argument && !givenRepo(ctx.command()).empty()) {
    api::Client& client = ctx.client();
    // The host stays empty here, as the web address comes from the instance rather than from a
    // remote.
    return RepoTarget{{"", ctx.repo().owner, ctx.repo().name}, &client, ctx.repoInstance().url};
  }
  if (!argument) {
    const repo::Info& info = ctx.repository().info;
    api::Client& client = ctx.client();
    return RepoTarget{{info.Host, info.Owner, info.Name}, &client, "https://" + info.Host};
  }
  RepoName name = parseRepoName(*argument);
  if (!name.host.empty()) {
    // The URL already names its forge, so a second choice is refused rather than one silently
    // winning over the other.
    if (!instance.empty()) throw base::Error("--instance cannot be used with a repository URL");
    RepoTarget target = instanceTarget(ctx, "https://" + name.host);
    target.repo = std::move(name);
    return target;
  }
  RepoTarget target = instanceTarget(ctx, instance);
  target.repo = std::move(name);
  return target;
}

std::string chosenCloneURL(Context& ctx, const std::string& https, const std::string& ssh) {
  const std::string protocol = repo::gitConfig(ctx.dir(), "vorl.protocol");
  if (protocol.empty() || protocol == "https") {
    // A missing address is an error for the chosen protocol; the other protocol's address is not
    // used in its place.
    if (https.empty()) throw base::Error("the server gave no HTTPS clone URL");
    return https;
  }
  if (protocol == "ssh") {
    if (ssh.empty()) throw base::Error("the server gave no SSH clone URL");
    return ssh;
  }
  throw base::Error("invalid vorl.protocol " + base::quote(protocol) + ": use https or ssh");
}

}  // namespace vorl::cli
