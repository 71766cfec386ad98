#pragma once
// Releases, their files and tags: the records and one request per endpoint operation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "api/repo_ref.h"
#include "api/types.h"
#include "base/timefmt.h"

namespace vorl::api {

/// A file attached to a release.
struct ReleaseAsset {
  int64_t ID = 0;
  std::string Name;  ///< as the server keeps it; not yet fit to be a local file name
  int64_t Size = 0;
  int64_t DownloadCount = 0;
  base::Timestamp CreatedAt;
  std::string UUID;
  std::string BrowserDownloadURL;  ///< absolute; the file's bytes
  bool operator==(const ReleaseAsset&) const = default;
};

/// A release of a repository.
struct Release {
  int64_t ID = 0;
  std::string TagName;
  std::string TargetCommitish;
  std::string Name;  ///< the title
  std::string Body;  ///< the notes
  std::string HTMLURL;
  bool Draft = false;
  bool Prerelease = false;
  base::Timestamp CreatedAt;
  std::optional<base::Timestamp> PublishedAt;
  api::User Author;
  std::vector<ReleaseAsset> Assets;
  bool operator==(const Release&) const = default;
};

/// What a new release is made of; empty texts are left out of the request.
struct ReleaseDraft {
  std::string tag;
  std::string title;
  std::string notes;
  std::string target;
  bool draft = false;
  bool prerelease = false;
};

/// Changes to a release; members left empty are not sent.
struct ReleaseChanges {
  std::optional<std::string> title;
  std::optional<std::string> notes;
  std::optional<bool> draft;
  std::optional<bool> prerelease;
};

/// GET page `page` of the repository's releases (drafts only for writers), `limit` to a page;
/// only drafts with `drafts`, only pre-releases with `prereleases`.
Request listReleases(const RepoRef& repo, int64_t limit, int64_t page, bool drafts = false,
                     bool prereleases = false);
/// GET the newest release that is neither a draft nor a pre-release.
Request getLatestRelease(const RepoRef& repo);
/// GET the release of tag `tag`.
Request getReleaseByTag(const RepoRef& repo, std::string_view tag);
/// POST a new release.
Request createRelease(const RepoRef& repo, const ReleaseDraft& draft);
/// PATCH release `id` with `changes` ({"draft": false} publishes a draft).
Request editRelease(const RepoRef& repo, int64_t id, const ReleaseChanges& changes);
/// DELETE release `id` (its tag stays).
Request deleteRelease(const RepoRef& repo, int64_t id);
/// GET the files of release `id`.
Request listReleaseAssets(const RepoRef& repo, int64_t id);
/// POST a file named `name` to release `id`; the caller streams the multipart/form-data body.
Request uploadReleaseAsset(const RepoRef& repo, int64_t id, std::string_view name);
/// DELETE file `assetID` of release `id`.
Request deleteReleaseAsset(const RepoRef& repo, int64_t id, int64_t assetID);
/// DELETE the git tag `tag`.
Request deleteTag(const RepoRef& repo, std::string_view tag);

}  // namespace vorl::api
