/*
 * Builds the requests for releases, their assets and tags, and decodes the answers' records. The
 * request functions only assemble method, path and body; sending is left to the caller. For
 * decoding, each describe() pairs JSON names with fields, and the templates of record_decoding.h
 * find it through argument-dependent lookup.
 */
#include "api/releases.h"

#include <map>

#include "api/path_segment.h"
#include "api/record_decoding.h"
#include "base/url.h"

namespace vorl::api {
namespace {

std::string releasesPath(const RepoRef& repo, std::string_view rest) { return repoPath(repo, "/releases" + std::string(rest)); }

}  // namespace

Request listReleases(const RepoRef& repo, int64_t limit, int64_t page, bool drafts, bool prereleases) {
  std::map<std::string, std::string> query{{"limit", std::to_string(limit)}, {"page", std::to_string(page)}};
  // A flag that is off is left out of the query, not sent as "false".
  if (drafts) query["draft"] = "true";
  if (prereleases) query["pre-release"] = "true";
  return {"GET", releasesPath(repo, "?" + base::encodeQuery(query)), std::nullopt};
}

Request getLatestRelease(const RepoRef& repo) { return {"GET", releasesPath(repo, "/latest"), std::nullopt}; }

Request getReleaseByTag(const RepoRef& repo, std::string_view tag) {
  return {"GET", releasesPath(repo, "/tags/" + segment("tag", tag)), std::nullopt};
}

Request createRelease(const RepoRef& repo, const ReleaseDraft& d) {
  nlohmann::json body{{"tag_name", d.tag}, {"draft", d.draft}, {"prerelease", d.prerelease}};
  // Empty texts are left out, while the two flags above are sent even when false.
  if (!d.title.empty()) body["name"] = d.title;
  if (!d.notes.empty()) body["body"] = d.notes;
  if (!d.target.empty()) body["target_commitish"] = d.target;
  return {"POST", releasesPath(repo, ""), body};
}

Request editRelease(const RepoRef& repo, int64_t id, const ReleaseChanges& changes) {
  // An explicit object, as a default json value is null: without changes the body is {}.
  nlohmann::json body = nlohmann::json::object();
  // The fields are optional, so false or an empty text counts as a change and is sent; just an
  // unset one is left out.
  if (changes.title) body["name"] = *changes.title;
  if (changes.notes) body["body"] = *changes.notes;
  if (changes.draft) body["draft"] = *changes.draft;
  if (changes.prerelease) body["prerelease"] = *changes.prerelease;
  return {"PATCH", releasesPath(repo, "/" + std::to_string(id)), body};
}

Request deleteRelease(const RepoRef& repo, int64_t id) {
  return {"DELETE", releasesPath(repo, "/" + std::to_string(id)), std::nullopt};
}

Request listReleaseAssets(const RepoRef& repo, int64_t id) {
  return {"GET", releasesPath(repo, "/" + std::to_string(id) + "/assets"), std::nullopt};
}

Request uploadReleaseAsset(const RepoRef& repo, int64_t id, std::string_view name) {
  // The name sits in the query, so it is escaped with queryEscape() and not checked by segment().
  return {"POST", releasesPath(repo, "/" + std::to_string(id) + "/assets?name=" + base::queryEscape(name)),
          std::nullopt};
}

Request deleteReleaseAsset(const RepoRef& repo, int64_t id, int64_t assetID) {
  return {"DELETE", releasesPath(repo, "/" + std::to_string(id) + "/assets/" + std::to_string(assetID)),
          std::nullopt};
}

Request deleteTag(const RepoRef& repo, std::string_view tag) {
  // The path lies beside /releases, not below it, hence repoPath() directly.
  return {"DELETE", repoPath(repo, "/tags/" + segment("tag", tag)), std::nullopt};
}

namespace decoding {

std::string_view recordName(Tag<ReleaseAsset>) { return "ReleaseAsset"; }
std::string_view recordName(Tag<Release>) { return "Release"; }

// Keys must be lower-case, since Value::member() compares them with lower-cased names; a missing
// or null member keeps the field's initial value.
void describe(const Members& m, ReleaseAsset& r) {
  m("id", r.ID);
  m("name", r.Name);
  m("size", r.Size);
  m("download_count", r.DownloadCount);
  m("created_at", r.CreatedAt);
  m("uuid", r.UUID);
  m("browser_download_url", r.BrowserDownloadURL);
}

void describe(const Members& m, Release& r) {
  m("id", r.ID);
  m("tag_name", r.TagName);
  m("target_commitish", r.TargetCommitish);
  m("name", r.Name);
  m("body", r.Body);
  m("html_url", r.HTMLURL);
  m("draft", r.Draft);
  m("prerelease", r.Prerelease);
  m("created_at", r.CreatedAt);
  m("published_at", r.PublishedAt);
  // Author and assets are records themselves, so decoding goes on to their own describe().
  m("author", r.Author);
  m("assets", r.Assets);
}

}  // namespace decoding

VORL_DECODABLE(ReleaseAsset)
VORL_DECODABLE(Release)

}  // namespace vorl::api
