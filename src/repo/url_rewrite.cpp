#include "repo/url_rewrite.h"

#include <string_view>
#include <vector>

#include "base/utf8.h"

namespace vorl::repo {

const char* const kRemoteURLKeys[] = {R"(remote\..*\.(url|pushurl))", R"(url\..*\.(insteadof|pushinsteadof))"};
const std::size_t kRemoteURLKeyCount = std::size(kRemoteURLKeys);

namespace {

// The replacements of one url.<base> section: the prefixes it stands for, in order.
struct Rewrite {
  std::string base;
  std::vector<std::string> prefixes;
};

// url.<base>.<variable> entries grouped by base in order of first appearance, as git keeps them.
std::vector<Rewrite> rewritesOf(const ConfigSnapshot& config, std::string_view variable) {
  std::vector<Rewrite> rewrites;
  for (const auto& [key, value] : config.entries()) {
    const auto lastDot = key.rfind('.');
    if (!key.starts_with("url.") || lastDot <= 4 || std::string_view(key).substr(lastDot + 1) != variable) continue;
    const std::string base = key.substr(4, lastDot - 4);
    auto it = rewrites.begin();
    while (it != rewrites.end() && it->base != base) ++it;
    if (it == rewrites.end()) it = rewrites.insert(it, Rewrite{base, {}});
    it->prefixes.push_back(value);
  }
  return rewrites;
}

// `url` with the longest matching prefix replaced by its base (the first such prefix on a
// tie), or none when no prefix matches.
std::optional<std::string> rewritten(const std::string& url, const std::vector<Rewrite>& rewrites) {
  const Rewrite* best = nullptr;
  std::size_t bestLength = 0;
  for (const Rewrite& r : rewrites) {
    for (const std::string& prefix : r.prefixes) {
      if (url.starts_with(prefix) && (best == nullptr || prefix.size() > bestLength)) {
        best = &r;
        bestLength = prefix.size();
      }
    }
  }
  if (best == nullptr) return std::nullopt;
  return best->base + url.substr(bestLength);
}

}  // namespace

std::optional<RemoteURLs> remoteURLs(const ConfigSnapshot& config, const std::string& remote) {
  const std::vector<std::string> urls = config.all("remote." + remote + ".url");
  const std::vector<std::string> pushURLs = config.all("remote." + remote + ".pushurl");
  if (urls.empty()) return std::nullopt;
  for (const auto* list : {&urls, &pushURLs}) {
    for (const std::string& url : *list) {
      if (url.empty()) return std::nullopt;
    }
  }
  const std::vector<Rewrite> insteadOf = rewritesOf(config, "insteadof");
  const auto fetchForm = [&](const std::string& url) { return rewritten(url, insteadOf).value_or(url); };

  RemoteURLs result;
  if (!urls.empty()) result.fetch = base::trimSpace(fetchForm(urls.front()));
  if (!pushURLs.empty()) {
    result.push = base::trimSpace(fetchForm(pushURLs.front()));
    return result;
  }
  // Without a push URL, the first URL that a pushInsteadOf rewrites is pushed to, else the fetch URL.
  const std::vector<Rewrite> pushInsteadOf = rewritesOf(config, "pushinsteadof");
  for (const std::string& url : urls) {
    if (auto push = rewritten(url, pushInsteadOf)) {
      result.push = base::trimSpace(*push);
      return result;
    }
  }
  result.push = result.fetch;
  return result;
}

}  // namespace vorl::repo
