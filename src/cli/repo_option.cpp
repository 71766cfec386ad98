/*
 * Turns the text of a --repo option into an API client or a web page address, using the current
 * repository when the text is empty. Named repositories go through one check that splits the text
 * and escapes both halves before either enters a path.
 */
#include "cli/repo_option.h"

#include <optional>

#include "base/error.h"
#include "base/quote.h"
#include "base/url.h"
#include "cli/repo_target.h"

namespace vorl::cli {

void defineRepoFlag(cmd::Command& command, std::string& target) {
  command.flags().stringVar(&target, "repo", 'R', "", "repository as OWNER/NAME (default: the current one)");
}

std::pair<std::string, std::string> checkedRepoName(std::string_view text) {
  const std::optional<RepoName> split = splitRepoName(text);
  if (!split) throw base::Error("invalid --repo " + base::quote(text) + ": expected OWNER/NAME");
  return {base::pathEscape(split->owner), base::pathEscape(split->name)};
}

// Rebinds the caller's own client and returns that same object, so later requests through it
// address this repository too.
api::Client& boundTo(api::Client& client, const std::string& repo) {
  auto [owner, name] = checkedRepoName(repo);
  client.Owner = std::move(owner);
  client.Repo = std::move(name);
  return client;
}

api::Client& repoClient(Context& ctx, const std::string& repo) {
  if (repo.empty()) return ctx.client();
  checkedRepoName(repo);  // before the instance is looked up
  return boundTo(ctx.instanceClient(""), repo);
}

std::string repoPageURL(Context& ctx, const std::string& repo, std::initializer_list<std::string_view> segments) {
  if (repo.empty()) return ctx.repository().info.PageURL(segments);
  const auto [owner, name] = checkedRepoName(repo);
  std::string url = ctx.instance("").url + "/" + owner + "/" + name;
  // Owner and name were escaped by the check above, so only the segments still need it here.
  for (const std::string_view segment : segments) url += "/" + base::pathEscape(segment);
  return url;
}

}  // namespace vorl::cli
