#include "cli/repo_option.h"

#include "base/error.h"
#include "base/quote.h"
#include "base/url.h"

namespace vorl::cli {

void defineRepoFlag(cmd::Command& command, std::string& target) {
  command.flags().stringVar(&target, "repo", 'R', "", "repository as OWNER/NAME (default: the current one)");
}

std::pair<std::string, std::string> checkedRepoName(std::string_view text) {
  const auto slash = text.find('/');
  const auto fail = [text] { return base::Error("invalid --repo " + base::quote(text) + ": expected OWNER/NAME"); };
  if (slash == std::string_view::npos) throw fail();
  const std::string_view owner = text.substr(0, slash), name = text.substr(slash + 1);
  for (const std::string_view part : {owner, name}) {
    if (part.empty() || part == "." || part == ".." || part.find('/') != std::string_view::npos) throw fail();
  }
  return {base::pathEscape(owner), base::pathEscape(name)};
}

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

std::string repoPageURL(Context& ctx, const std::string& repo) {
  if (repo.empty()) return ctx.repository().info.PageURL();
  const auto [owner, name] = checkedRepoName(repo);
  return ctx.instance("").url + "/" + owner + "/" + name;
}

}  // namespace vorl::cli
