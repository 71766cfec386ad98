/*
 * Checks release, tag and notification calls at two points that need no network: the Request a
 * builder returns, and the record decoded from a server's JSON text. Requests are compared as
 * text, row by row, so the expected strings fix key order and escaping as well as content. The
 * decoding tests pass literal JSON to decodeJSON and inspect the result, including how nulls and
 * wrong types are treated. The tests share no state, so a row or a record can be added on its own.
 */
#include "api/releases.h"

#include <gtest/gtest.h>

#include "api/notifications.h"
#include "fake_transport.h"

namespace vorl::api {
namespace {

// Query keys come out in byte order whatever the argument order: listReleases(c, 50, 1, true,
// true) gives draft, limit, page, pre-release. Escaping depends on the place: the space in "x y"
// becomes %20 in a path, while "a b&c.tar.gz" becomes a+b%26c.tar.gz in a query. In edits nullopt
// leaves a member out but an empty string is sent, as in {"body":""}; createRelease instead drops
// empty texts and sends both flags even when false.
TEST(ReleaseEndpoints, MethodsPathsAndBodies) {
  const RepoRef c{"team", "tool"};
  const struct {
    Request request;
    std::string method, path;
    std::string body;  // empty: none
  } cases[] = {
      {listReleases(c, 30, 2), "GET", "repos/team/tool/releases?limit=30&page=2", ""},
      {listReleases(c, 50, 1, true, true), "GET", "repos/team/tool/releases?draft=true&limit=50&page=1&pre-release=true", ""},
      {getLatestRelease(c), "GET", "repos/team/tool/releases/latest", ""},
      // a tag stays one path segment, whatever it holds
      {getReleaseByTag(c, "v1.0/../x y"), "GET", "repos/team/tool/releases/tags/v1.0%2F..%2Fx%20y", ""},
      {createRelease(c, {"v1", "", "", "", false, false}), "POST", "repos/team/tool/releases",
       R"({"draft":false,"prerelease":false,"tag_name":"v1"})"},
      {createRelease(c, {"v2", "Two", "notes\n", "main", true, true}), "POST", "repos/team/tool/releases",
       R"({"body":"notes\n","draft":true,"name":"Two","prerelease":true,"tag_name":"v2","target_commitish":"main"})"},
      {editRelease(c, 7, {std::nullopt, std::nullopt, false, std::nullopt}), "PATCH", "repos/team/tool/releases/7", R"({"draft":false})"},
      {editRelease(c, 7, {"T", "n", true, false}), "PATCH", "repos/team/tool/releases/7",
       R"({"body":"n","draft":true,"name":"T","prerelease":false})"},
      {editRelease(c, 7, {std::nullopt, "", std::nullopt, std::nullopt}), "PATCH", "repos/team/tool/releases/7", R"({"body":""})"},
      {deleteRelease(c, 7), "DELETE", "repos/team/tool/releases/7", ""},
      {listReleaseAssets(c, 7), "GET", "repos/team/tool/releases/7/assets", ""},
      {uploadReleaseAsset(c, 7, "a b&c.tar.gz"), "POST", "repos/team/tool/releases/7/assets?name=a+b%26c.tar.gz", ""},
      {deleteReleaseAsset(c, 7, 9), "DELETE", "repos/team/tool/releases/7/assets/9", ""},
      {deleteTag(c, "v1/x"), "DELETE", "repos/team/tool/tags/v1%2Fx", ""},
      {listNotifications({false, "", 30, 1}), "GET", "notifications?limit=30&page=1", ""},
      {listNotifications({true, "pull", 5, 2}), "GET", "notifications?all=true&limit=5&page=2&subject-type=pull", ""},
      {listRepoNotifications(c, {false, "", 30, 1}), "GET", "repos/team/tool/notifications?limit=30&page=1", ""},
      {getNotification("12"), "GET", "notifications/threads/12", ""},
      {markNotificationRead("12"), "PATCH", "notifications/threads/12?to-status=read", ""},
      {markNotificationRead("1/2"), "PATCH", "notifications/threads/1%2F2?to-status=read", ""},
      {markAllNotificationsRead(), "PUT", "notifications?to-status=read", ""},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(t.request.method + " " + t.request.path, t.method + " " + t.path);
    // A request without a body compares as "", so an unexpected empty object, which dumps as "{}",
    // would still fail its row.
    EXPECT_EQ(t.request.body ? t.request.body->dump() : "", t.body) << t.path;
  }
}

TEST(ReleaseRecords, DecodeAsServersSendThemNullsIncluded) {
  const auto release = decodeJSON<Release>(R"({
    "id": 3, "tag_name": "v1.0", "name": "First", "body": "a\r\nb", "draft": false,
    "prerelease": true, "created_at": "2024-03-01T10:00:00Z", "published_at": null,
    "target_commitish": "main", "html_url": "https://f/t/releases/tag/v1.0",
    "author": {"id": -1, "login": "Ghost"}, "archive_download_count": {"tar_gz": 0, "zip": 0},
    "assets": [{"id": 9, "name": "a.tgz", "size": 644676, "download_count": 2,
                "created_at": "2024-03-01T10:05:00Z", "uuid": "49cc",
                "browser_download_url": "https://f/t/releases/download/v1.0/a.tgz", "type": "attachment"},
               null]})");
  EXPECT_EQ(release.TagName, "v1.0");
  EXPECT_EQ(release.Body, "a\r\nb");
  EXPECT_TRUE(release.Prerelease);
  // A null time stays distinguishable from a real one because the member is an optional.
  EXPECT_FALSE(release.PublishedAt.has_value());
  EXPECT_EQ(release.Author.Login, "Ghost");
  // The null array element still counts, hence two. ASSERT ends the test on a mismatch, since the
  // lines below index into the vector.
  ASSERT_EQ(release.Assets.size(), 2u);
  EXPECT_EQ(release.Assets[0].Size, 644676);
  EXPECT_EQ(release.Assets[0].BrowserDownloadURL, "https://f/t/releases/download/v1.0/a.tgz");
  // A null element becomes a record with default values; it is neither dropped nor an error.
  EXPECT_EQ(release.Assets[1], ReleaseAsset{});

  // A bare null in place of the array reads as an empty list.
  EXPECT_TRUE(decodeJSON<std::vector<Release>>("null").empty());
  EXPECT_TRUE(decodeJSON<Release>(R"({"assets": null, "author": null})").Assets.empty());

  const auto threads = decodeJSON<std::vector<Notification>>(R"([{
    "id": 5, "unread": true, "pinned": false, "updated_at": "2024-03-11T09:00:00Z",
    "repository": {"full_name": "team/tool", "permissions": null},
    "subject": {"title": "Sync", "type": "Pull", "state": "merged", "url": "u", "html_url": "h",
                "latest_comment_url": ""}}, {"id": 6, "subject": null, "repository": null}])");
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_EQ(threads[0].Repository.FullName, "team/tool");
  EXPECT_EQ(threads[0].Subject, (NotificationSubject{"Sync", "Pull", "merged", "u", "h"}));
  // The null subject and repository of the second thread must not keep its id from being decoded.
  EXPECT_EQ(threads[1].ID, 6);
  EXPECT_TRUE(decodeJSON<std::vector<Notification>>("null").empty());
}

TEST(ReleaseRecords, AWrongTypeNamesTheMember) {
  // The reported path joins member names with a dot and leaves out the array index, so a bad size
  // in the first asset is "assets.size", followed by the outermost record type.
  EXPECT_EQ(testing::errorOf([] { decodeJSON<Release>(R"({"assets": [{"size": "big"}]})"); }),
            "member \"assets.size\" of Release: cannot decode string into integer");
}

}  // namespace
}  // namespace vorl::api
