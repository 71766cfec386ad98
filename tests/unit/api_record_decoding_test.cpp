// The records read from the index of an answer's text agree with the records read from the JSON
// library's whole document (the way every answer was decoded before): on real recorded answers
// and on malformed or odd ones, for every record kind.
#include "api/types.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "api/actions.h"
#include "api/notifications.h"
#include "api/releases.h"
#include "api/reviews.h"
#include "api/statuses.h"
#include "base/json_depth.h"
#include "error_of.h"
#include "test_data_dir.h"

namespace vorl::api {
namespace {

/// How decoding `body` as T went: "ok" or the error message.
template <typename T>
std::string sameAnswer(std::string_view body, const std::string& what) {
  // The whole-document decoder runs first and sets the standard, both for the record and for the
  // error text. The indexed decoder and decodeJSON are then measured against it.
  std::optional<T> reference;
  std::string outcome = "ok";
  try {
    reference = decodeJSONDocument<T>(body);
  } catch (const base::Error& e) {
    outcome = e.what();
  }
  std::optional<T> indexed;
  try {
    // The indexed decoder reports ordinary failures as an empty optional without a message. Only
    // excessive nesting throws, and then indexed stays empty, so the comparison below still
    // requires the reference to have failed too.
    indexed = decodeJSONIndexed<T>(body);
  } catch (const base::JsonTooDeep& e) {
    EXPECT_EQ(e.what(), outcome) << what;  // refused by both ways alike
  }
  EXPECT_EQ(indexed.has_value(), reference.has_value()) << what << ": " << outcome;
  // Both must be tested again here, because a failed EXPECT does not stop the function and an
  // empty optional must not be dereferenced.
  if (indexed && reference) {
    EXPECT_TRUE(*indexed == *reference) << what;
  }
  // decodeJSON must succeed exactly when the reference does and otherwise fail with the same
  // message, even though the indexed decoder supplies none for ordinary errors.
  EXPECT_EQ(errorOf([&] { (void)decodeJSON<T>(body); }), reference ? "<no error>" : outcome) << what;
  return outcome;
}

/// Every record kind, alone and as a list, each returning how `body` decoded.
using Check = std::function<std::string(std::string_view, const std::string&)>;
const std::map<std::string, Check>& everyKind() {
  // Built once on the first call and kept for the life of the program, so the returned reference
  // stays valid.
  static const std::map<std::string, Check> kinds = [] {
    std::map<std::string, Check> k;
    // The pointer argument only lets the compiler deduce T; it is null and is not read. Each call
    // registers the record under its name and a list of it under the name with [] added, and the
    // table of recorded answers looks kinds up by these exact strings.
    const auto both = [&k]<typename T>(const std::string& name, T*) {
      k[name] = sameAnswer<T>;
      k[name + "[]"] = sameAnswer<std::vector<T>>;
    };
    both("User", static_cast<User*>(nullptr));
    both("Label", static_cast<Label*>(nullptr));
    both("Milestone", static_cast<Milestone*>(nullptr));
    both("Repo", static_cast<Repo*>(nullptr));
    both("Issue", static_cast<Issue*>(nullptr));
    both("PullRequest", static_cast<PullRequest*>(nullptr));
    both("Comment", static_cast<Comment*>(nullptr));
    both("Reaction", static_cast<Reaction*>(nullptr));
    both("Stopwatch", static_cast<Stopwatch*>(nullptr));
    both("TrackedTime", static_cast<TrackedTime*>(nullptr));
    both("ContentEntry", static_cast<ContentEntry*>(nullptr));
    both("Release", static_cast<Release*>(nullptr));
    both("ReleaseAsset", static_cast<ReleaseAsset*>(nullptr));
    both("Review", static_cast<Review*>(nullptr));
    both("CommitStatus", static_cast<CommitStatus*>(nullptr));
    both("Notification", static_cast<Notification*>(nullptr));
    both("Task", static_cast<Task*>(nullptr));
    // These four are registered only as single records, not as lists.
    k["RepoSearchResult"] = sameAnswer<RepoSearchResult>;
    k["ServerVersion"] = sameAnswer<ServerVersion>;
    k["CombinedStatus"] = sameAnswer<CombinedStatus>;
    k["TaskList"] = sameAnswer<TaskList>;
    return k;
  }();
  return kinds;
}

std::string readFile(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as recorded, without line-ending conversion. A file that cannot be
  // opened yields an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(RecordDecoding, RecordedAnswersDecodeAsBefore) {
  // The record each answer is read as by the commands, by the start of the file's name.
  const std::pair<const char*, const char*> intended[] = {
      {"actions_tasks", "TaskList"},        {"collaborators", "User[]"},
      {"comment_reaction_add", "Reaction"}, {"commit_statuses", "CommitStatus[]"},
      {"issue_comment_", "Comment"},        {"issue_comments", "Comment[]"},
      {"issue_labels_add", "Label[]"},      {"issue_reactions", "Reaction[]"},
      {"issues_list", "Issue[]"},           {"issue_", "Issue"},
      {"labels", "Label[]"},                {"milestones", "Milestone[]"},
      {"pull_reviews", "Review[]"},         {"pulls_list", "PullRequest[]"},
      {"pull_", "PullRequest"},             {"releases_list", "Release[]"},
      {"release_", "Release"},              {"repos_search", "RepoSearchResult"},
      {"repo_", "Repo"},                    {"user_repos", "Repo[]"},
      {"user_times", "TrackedTime[]"},      {"user__", "User"},
      {"version", "ServerVersion"},
  };
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VORL_TEST_DATA_DIR) + "/recorded")) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    const std::string name = entry.path().filename().string();
    const std::string body = readFile(entry.path());
    std::map<std::string, std::string> outcomes;
    // Each answer is decoded as every kind, including ones it does not fit; there the decoders
    // need only fail alike. This runs before the _500 check so that error answers are compared as
    // well.
    for (const auto& [kind, check] : everyKind()) outcomes[kind] = check(body, name + " as " + kind);
    if (name.find("_500") != std::string::npos) continue;  // an error answer: no record meant
    // The first matching prefix wins, so specific entries must stand before general ones: with
    // issue_ ahead of issue_labels_add, a list of labels would be expected to decode as a single
    // Issue.
    const auto* match = std::find_if(std::begin(intended), std::end(intended),
                                     [&](const auto& i) { return name.starts_with(i.first); });
    // Stopping here prevents the end iterator from being dereferenced. A newly recorded file whose
    // name matches no prefix fails at this point until the table gets an entry for it.
    ASSERT_NE(match, std::end(intended)) << name;
    EXPECT_EQ(outcomes[match->second], "ok") << name;
  }
  // Without a minimum, a directory holding no JSON files would pass, as the loop would check
  // nothing. Error answers count towards the 40.
  EXPECT_GE(files, 40);
}

TEST(RecordDecoding, MalformedAndOddAnswersDecodeOrFailAsBefore) {
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  // One level less than the 513 that ErrorsAreTheDocumentsOwn expects to be refused, so the pair
  // brackets the nesting limit.
  const std::string deepest = std::string(512, '[') + std::string(512, ']');
  // No outcome is listed, because only agreement between the decoders matters. The numbers sit at
  // and just past the ends of the signed and unsigned 64-bit ranges. One string is given its
  // length, 9, since its zero byte would otherwise end it early, and one literal is split before
  // ey because the hex escape would swallow the e.
  const std::string bodies[] = {
      // not JSON
      "", "  ", "{", "[1,]", R"({"a":1,})", "[1 2]", "{1:2}", "nul", "tru", "01", "-", "1.", "1e", "+1", ".5",
      R"("a)", "\"a\nb\"", R"("\x")", R"("\u12g4")", R"("\ud800")", R"("\udc00")", R"("\ud800\u0041")",
      "\"\xc3\"", "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xe0\x80\xaf\"", "\xef\xbb", "1e400",
      "-1e400", R"([1] x)", "[\x00]", std::string("{\"a\":\"\0\"}", 9),
      // JSON, odd
      "\xef\xbb\xbf[]", "null", "[]", "{}", "[null, {}]", "\t\r\n [ ] \n", R"("\ud83d\ude00 \u00e9 \u0000 \/ \b")",
      "\"\xf0\x9f\x98\x80 \xe2\x80\xa8\"", deep, deepest, deepest.substr(1), "x" + deep, deep.substr(0, 600) + "x",
      // members: numbers, types, names
      R"({"number": 18446744073709551615})", R"({"number": 9223372036854775807, "id": -9223372036854775808})",
      R"({"number": -9223372036854775809})", R"({"number": 18446744073709551616})", R"({"number": 1.0})",
      R"({"number": 1e2, "id": -0})", R"({"number": -0.0})", R"({"number": "1"})", R"({"title": 3})",
      R"({"title": "a", "title": "b"})", R"({"Title": "a", "TITLE": "b"})", R"({"TITLE": "b", "Title": "a", "Title": "c"})",
      R"({"ti\u0074le": "escaped name", "\u004eumber": 3})", "{\"\xe2\x84\xaa" "ey\": 1, \"login\": \"kelvin\"}",
      R"({"NUMBER": 4, "number": 5})", R"({"user": {"LOGIN": "a", "login": "b"}, "labels": [{"NAME": "x"}, null]})",
      R"({"labels": [null, 3]})", R"({"labels": {}})", R"({"created_at": "2024-13-01T00:00:00Z"})",
      R"({"created_at": "2024-02-29T14:34:56+02:00", "closed_at": null, "due_on": "x"})",
      R"({"duration": "1h2m", "seconds": null, "issue_index": 3})", R"({"duration": 61, "issue_id": 9})",
      R"({"ok": true, "data": [{"full_name": "a/b", "parent": {"full_name": "c/d"}}]})",
      R"({"ok": "yes"})", R"([{"merged": true, "pull_request": {"merged": "no"}}])", R"({"body": "a\nb\"c\\"})",
  };
  for (const std::string& body : bodies) {
    // The label shows at most 60 bytes of the body, as the deepest one runs to 10000 brackets.
    for (const auto& [kind, check] : everyKind()) check(body, "'" + body.substr(0, 60) + "' as " + kind);
  }
}

TEST(RecordDecoding, ErrorsAreTheDocumentsOwn) {
  // Although 1e2 is a whole number in value, its exponent makes it a floating-point number, shown
  // as 100.0, and it is refused for an integer member.
  EXPECT_EQ(errorOf([] { decodeJSON<Issue>(R"({"number": 1e2})"); }),
            R"(member "number" of Issue: cannot decode number 100.0 into integer)");
  // The path names the nested member from the outermost record, Issue, and does not say which list
  // element failed.
  EXPECT_EQ(errorOf([] { decodeJSON<std::vector<Issue>>(R"([{"title": "x"}, {"labels": [{"name": 1}]}])"); }),
            R"(member "labels.name" of Issue: cannot decode number into string)");
  EXPECT_EQ(errorOf([] { decodeJSON<Issue>("[1,]"); }),
            "parse error at line 1, column 4: syntax error while parsing value - unexpected ']'; expected '[', "
            "'{', or a literal");
  // The depth error has fixed wording of its own, without the position that a syntax error
  // carries.
  EXPECT_EQ(errorOf([] { decodeJSON<std::vector<Issue>>(std::string(513, '[') + std::string(513, ']')); }),
            "the server's answer is nested too deeply");
}

// A listing leaves the issues' bodies unread: both ways skip the outermost records' member
// alone (a wrong type there is no error), and nested records keep theirs.
TEST(RecordDecoding, SkippedMembersStayEmptyAtTheOutermostLevelOnly) {
  // The name is given in lower case, yet the second record's "Body" is skipped too, so skipping
  // ignores case just as member matching does.
  static constexpr std::string_view kBody[] = {"body"};
  const std::string page =
      R"([{"number": 1, "title": "long", "body": "a long report"},)"
      R"( {"number": 2, "Body": 5, "pull_request": {"merged": true}, "repository": {"full_name": "team/tool"}}])";
  const auto indexed = decodeJSONIndexed<std::vector<Issue>>(page, kBody);
  // The indexed decoder must manage this page by itself; an empty result would mean that it had
  // given up on the wrong type in "Body".
  ASSERT_TRUE(indexed.has_value());
  const auto document = decodeJSONDocument<std::vector<Issue>>(page, kBody);
  EXPECT_TRUE(*indexed == document);
  ASSERT_EQ(document.size(), 2u);
  EXPECT_EQ(document[0].Title, "long");
  // The first record did carry a text, so an empty Body here shows that it was skipped and not
  // just missing.
  EXPECT_EQ(document[0].Body, "");
  EXPECT_EQ(document[1].Number, 2);
  // Checked with ASSERT because the next line reads through the optional.
  ASSERT_TRUE(document[1].Repository.has_value());
  EXPECT_EQ(document[1].Repository->FullName, "team/tool");
  // Without the skip list the same page fails on the number 5, which shows that skipping is what
  // let it decode above. The message uses the record's own spelling, body, and not the page's
  // Body.
  EXPECT_EQ(errorOf([&] { (void)decodeJSON<std::vector<Issue>>(page); }),
            R"(member "body" of Issue: cannot decode number into string)");
}

}  // namespace
}  // namespace vorl::api
