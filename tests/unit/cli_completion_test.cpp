#include "cli/completion/completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmd/command.h"
#include "fake_transport.h"

namespace vorl::cli {
namespace {

using testing::FakeTransport;

const std::string kBase = "https://forge.example/api/v1";

TEST(FirstLine, TakesTheFirstNonBlankLineTrimmedAndCut) {
  const struct {
    const char* text;
    std::size_t max;
    std::string want;
  } cases[] = {
      {"", 60, ""},
      {" \n\t\n", 60, ""},
      {"\n\n  hello world  \nsecond", 60, "hello world"},
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcde\u2026"},
      {"\u00e9\u00e9\u00e9\u00e9", 3, "\u00e9\u00e9\u2026"},  // counted in characters, not bytes
      {"  \u3000x\u3000 \nnext", 60, "x"},                       // Unicode white space trimmed
  };
  for (const auto& c : cases) EXPECT_EQ(firstLine(c.text, c.max), c.want) << c.text;
}

cmd::CompletionFunc scripted(std::vector<std::string> candidates, unsigned directive, std::string* seenWord) {
  return [=](cmd::Command&, const std::vector<std::string>&, const std::string& word) {
    *seenWord = word;
    return cmd::Completion{candidates, directive};
  };
}

TEST(CommaList, CompletesTheLastElementWithoutRepeatingGivenValues) {
  cmd::Command command("list", "List");
  std::string seen;
  const auto complete = commaList(scripted({"bug\tBroken", "docs", "ui"}, cmd::DirectiveNoFileComp, &seen));
  const struct {
    const char* word;
    std::string innerWord;
    std::vector<std::string> want;
  } cases[] = {
      {"", "", {"bug\tBroken", "docs", "ui"}},
      {"bug,", "", {"bug,docs", "bug,ui"}},
      {"bug, docs ,u", "u", {"bug, docs ,ui"}},
      {"ui,,d", "d", {"ui,,bug\tBroken", "ui,,docs"}},
  };
  for (const auto& c : cases) {
    const cmd::Completion got = complete(command, {}, c.word);
    EXPECT_EQ(got.candidates, c.want) << c.word;
    EXPECT_EQ(seen, c.innerWord) << c.word;
    EXPECT_EQ(got.directive, cmd::DirectiveNoFileComp | cmd::DirectiveNoSpace) << c.word;
  }
}

TEST(CommaList, PassesAnErrorOnAlone) {
  cmd::Command command("list", "List");
  std::string seen;
  const auto complete = commaList(scripted({"stale"}, cmd::DirectiveError, &seen));
  const cmd::Completion got = complete(command, {}, "a,");
  EXPECT_TRUE(got.candidates.empty());
  EXPECT_EQ(got.directive, cmd::DirectiveError);
}

TEST(FirstArgOnly, AnswersOnlyWithoutArguments) {
  cmd::Command command("delete", "Delete");
  std::string seen;
  const auto complete = firstArgOnly(scripted({"a", "b"}, cmd::DirectiveKeepOrder, &seen));
  EXPECT_EQ(complete(command, {}, "x").candidates, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(complete(command, {}, "x").directive, cmd::DirectiveKeepOrder);
  const cmd::Completion later = complete(command, {"a"}, "");
  EXPECT_TRUE(later.candidates.empty());
  EXPECT_EQ(later.directive, cmd::DirectiveNoFileComp);
}

TEST(CompleteEnum, OffersTheValuesUnfilteredInOrder) {
  cmd::Command command("list", "List");
  const auto complete = completeEnum({"open", "closed", "all"});
  for (const char* word : {"", "c", "zzz"}) {
    const cmd::Completion got = complete(command, {"x"}, word);
    EXPECT_EQ(got.candidates, (std::vector<std::string>{"open", "closed", "all"})) << word;
    EXPECT_EQ(got.directive, cmd::DirectiveNoFileComp) << word;
  }
}

TEST(OpenFirst, KeepsServerOrderWithinEachGroup) {
  std::vector<api::Issue> items(5);
  const char* states[] = {"closed", "open", "closed", "open", "Open"};
  for (int i = 0; i < 5; ++i) {
    items[i].Number = i + 1;
    items[i].State = states[i];
  }
  std::vector<int64_t> order;
  for (const auto& item : openFirst(items)) order.push_back(item.Number);
  EXPECT_EQ(order, (std::vector<int64_t>{2, 4, 1, 3, 5}));
}

TEST(Candidates, DescribeIssuesAndPullRequests) {
  const api::RepoRef repo{"team", "tool"};
  api::Issue issue;
  issue.Number = 7;
  issue.State = "open";
  issue.Title = "Crash on start";
  issue.User.Login = "bob";
  EXPECT_EQ(issueCandidate(issue, repo, false), "7\tCrash on start  team/tool@bob");
  issue.Labels = {{1, "bug", "", ""}, {2, "ui", "", ""}};
  EXPECT_EQ(issueCandidate(issue, repo, true), "7\topen  Crash on start  team/tool@bob  bug, ui");

  api::PullRequest pull;
  pull.Number = 4;
  pull.State = "closed";
  pull.Title = "Fix";
  pull.User.Login = "alice";
  pull.Base.Ref = "main";
  pull.Head.Ref = "fix";
  EXPECT_EQ(pullCandidate(pull, repo, true), "4\tclosed  Fix  main \u2190 fix  team/tool@alice");
  EXPECT_EQ(pullCandidate(pull, repo, false), "4\tFix  main \u2190 fix  team/tool@alice");
}

TEST(ReposOf, FiltersByOwnerWithoutCase) {
  const std::vector<std::string> names{"Team/tool", "team/web", "\u00c9quipe/x", "teams/other", "noslash"};
  EXPECT_EQ(reposOf(names, ""), names);
  EXPECT_EQ(reposOf(names, "TEAM"), (std::vector<std::string>{"tool", "web"}));
  EXPECT_EQ(reposOf(names, "\u00e9QUIPE"), (std::vector<std::string>{"x"}));
  EXPECT_TRUE(reposOf(names, "nobody").empty());
}

std::string searchPage(int64_t limit, int64_t page) {
  return kBase + "/repos/search?limit=" + std::to_string(limit) + "&page=" + std::to_string(page);
}

std::string repoPage(const std::vector<std::string>& names) {
  std::string body = R"({"ok":true,"data":[)";
  for (std::size_t i = 0; i < names.size(); ++i) {
    body += (i ? "," : "") + std::string(R"({"full_name":")") + names[i] + "\"}";
  }
  return body + "]}";
}

TEST(VisibleRepos, MergesEveryPageSortedAndDistinct) {
  FakeTransport fake;
  api::Client client(kBase, "t", fake.transport());
  // Two on a page and a total of five: three pages.
  fake.expect("GET", searchPage(50, 1)).reply(200, repoPage({"zed/z", "team/tool"}), {{"X-Total-Count", "5"}});
  fake.expect("GET", searchPage(50, 2)).reply(200, repoPage({"alice/a", "team/tool"}), {{"X-Total-Count", "5"}});
  fake.expect("GET", searchPage(50, 3)).reply(200, repoPage({"", "bob/b"}), {{"X-Total-Count", "5"}});
  EXPECT_EQ(visibleRepos(client), (std::vector<std::string>{"alice/a", "bob/b", "team/tool", "zed/z"}));
}

TEST(VisibleRepos, ScansOnlyPageOneWithoutAUsefulTotal) {
  const struct {
    const char* name;
    api::HeaderList headers;
    std::vector<std::string> page;
  } cases[] = {
      {"no total", {}, {"a/x"}},
      {"total reached", {{"X-Total-Count", "1"}}, {"a/x"}},
      {"empty page", {{"X-Total-Count", "9"}}, {}},
  };
  for (const auto& c : cases) {
    FakeTransport fake;
    api::Client client(kBase, "t", fake.transport());
    fake.expect("GET", searchPage(50, 1)).reply(200, repoPage(c.page), c.headers);
    EXPECT_EQ(visibleRepos(client), c.page) << c.name;
    EXPECT_EQ(fake.requests().size(), 1u) << c.name;
  }
}

TEST(VisibleRepos, StopsAtTwentyPagesAndFailsWithAnyPage) {
  FakeTransport fake;
  api::Client client(kBase, "t", fake.transport());
  fake.expect("GET", searchPage(50, 1)).reply(200, repoPage({"o/r1"}), {{"X-Total-Count", "3000"}});
  for (int page = 2; page <= 20; ++page) {
    auto& e = fake.expect("GET", searchPage(50, page));
    if (page == 7) {
      e.reply(500, R"({"message":"boom"})");
    } else {
      e.reply(200, repoPage({"o/r" + std::to_string(page)}));
    }
  }
  EXPECT_EQ(testing::errorOf([&] { visibleRepos(client); }), "page 7: 500 Internal Server Error: boom");
  EXPECT_EQ(fake.requests().size(), 20u);
}

}  // namespace
}  // namespace vorl::cli
