/*
 * Checks how the flags and the query of an issue search become one API request, or which error
 * they give. Each row is a list of command-line words that searchRequest runs through a small
 * command tree, so flag parsing and defaults are tested along with issueSearchRequest; nothing is
 * sent. Requests are compared as text, with the query parameters in alphabetical order. Without
 * --repo the search spans repositories; with it the path names a single one.
 */
#include "cli/issue/search.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/error.h"

namespace vorl::cli {
namespace {

/// `search <args>` parsed with the command's real flags: the request's method and path, or
/// the error of the parser or of issueSearchRequest.
std::string searchRequest(const std::vector<std::string>& args) {
  cmd::Command root("vorl", "");
  auto& search = root.addCommand(std::make_unique<cmd::Command>("search <query>", ""));
  IssueSearchOptions options;
  addIssueSearchFlags(search, options);
  // Returned if execute succeeds without calling the handler, so that such a failure explains
  // itself.
  std::string report = "(handler not run)";
  // The handler catches the error itself, so its bare message reaches the table. It captures
  // locals by reference, which is fine because execute runs before they go out of scope.
  search.run = [&](cmd::Command&, const std::vector<std::string>& positionals) {
    try {
      const api::Request request = issueSearchRequest(options, positionals.at(0));
      // No row expects this suffix, so a request that gained a body would fail.
      report = request.method + " " + request.path + (request.body ? " with a body" : "");
    } catch (const base::Error& e) {
      report = e.what();
    }
  };
  std::ostringstream out, err;
  root.setOut(out);
  root.setErr(err);
  std::vector<std::string> line{"search"};
  line.insert(line.end(), args.begin(), args.end());
  // A non-zero result here means the command line was refused before a report was made, so the
  // printed error is returned.
  if (root.execute(line) != 0) return err.str();
  return report;
}

// Limit, page, state and type are sent even when not given, while assigned and created appear only
// when set. An empty query is still sent as "q=", but an empty owner is left out. Values are
// form-encoded: a space becomes "+" and "é" becomes "%C3%A9".
TEST(IssueSearchRequest, AcrossRepositories) {
  const struct {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{"login timeout"}, "GET repos/issues/search?limit=20&page=1&q=login+timeout&state=open&type=issues"},
      {{"x", "--owner", "acme", "--assigned"},
       "GET repos/issues/search?assigned=true&limit=20&owner=acme&page=1&q=x&state=open&type=issues"},
      {{"x", "--created", "--assigned", "--type", "pulls", "--state", "all", "--limit", "5", "--page", "3"},
       "GET repos/issues/search?assigned=true&created=true&limit=5&page=3&q=x&state=all&type=pulls"},
      {{"a&b=c/d?é", "--owner", "a b"},
       "GET repos/issues/search?limit=20&owner=a+b&page=1&q=a%26b%3Dc%2Fd%3F%C3%A9&state=open&type=issues"},
      {{""}, "GET repos/issues/search?limit=20&page=1&q=&state=open&type=issues"},
      {{"x", "--owner="}, "GET repos/issues/search?limit=20&page=1&q=x&state=open&type=issues"},
  };
  for (const auto& c : cases) EXPECT_EQ(searchRequest(c.args), c.want) << c.args[0];
}

// The owner may come from --owner, from "owner/name", or from both if they agree, and then moves
// from the query into the path. Path segments are escaped differently from query values: the space
// in "my tools" is "%20" here, not "+".
TEST(IssueSearchRequest, OneRepository) {
  const struct {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{"q", "--repo", "tools", "--owner", "acme"}, "GET repos/acme/tools/issues?limit=20&page=1&q=q&state=open&type=issues"},
      {{"q", "--repo", "acme/tools"}, "GET repos/acme/tools/issues?limit=20&page=1&q=q&state=open&type=issues"},
      {{"q", "--repo", "acme/tools", "--owner", "acme", "--state", "closed"},
       "GET repos/acme/tools/issues?limit=20&page=1&q=q&state=closed&type=issues"},
      // Each part is one path segment, whatever it holds.
      {{"q", "--repo", "my tools", "--owner", "a?c%"}, "GET repos/a%3Fc%25/my%20tools/issues?limit=20&page=1&q=q&state=open&type=issues"},
      // ... that stays at its level: ".." would climb one
      {{"q", "--repo", "..", "--owner", ".."}, "invalid owner \"..\""},
      {{"q", "--repo", "acme/."}, "invalid repository name \".\""},
  };
  // The label is the value of the first flag, so each row needs at least three words; operator[]
  // does not check.
  for (const auto& c : cases) EXPECT_EQ(searchRequest(c.args), c.want) << c.args[2];
}

// Each check in the order it is made: with several mistakes, the first one is reported.
TEST(IssueSearchRequest, RefusalsInOrder) {
  // The order is type, state, limit, page, conflicting owner, missing owner, and last the filters
  // that --repo rules out. "/tools" has an empty owner part: with --owner acme the two differ,
  // which is a conflict, and without it the owner is missing.
  const struct {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{"q", "--type", "prs", "--state", "merged", "--limit", "0", "--page", "0"}, "type must be one of: issues, pulls"},
      {{"q", "--type", "Issues"}, "type must be one of: issues, pulls"},
      {{"q", "--state", "merged", "--limit", "0", "--page", "0"}, "state must be one of: open, closed, all"},
      {{"q", "--limit", "0", "--page", "0"}, "limit must be >= 1"},
      {{"q", "--limit", "-3"}, "limit must be >= 1"},
      {{"q", "--page", "0", "--repo", "x"}, "page must be >= 1"},
      {{"q", "--repo", "acme/tools", "--owner", "other", "--created"},
       "--owner \"other\" conflicts with --repo \"acme/tools\""},
      {{"q", "--repo", "tools", "--created"}, "--repo needs an owner: use --owner with --repo, or --repo owner/name"},
      {{"q", "--repo", "a/b/c"}, "--repo needs an owner: use --owner with --repo, or --repo owner/name"},
      {{"q", "--repo", "acme/"}, "--repo needs an owner: use --owner with --repo, or --repo owner/name"},
      {{"q", "--repo", "/tools", "--owner", "acme"}, "--owner \"acme\" conflicts with --repo \"/tools\""},
      {{"q", "--repo", "/tools"}, "--repo needs an owner: use --owner with --repo, or --repo owner/name"},
      {{"q", "--repo", "acme/tools", "--created"}, "--assigned and --created are not supported with --repo"},
      {{"q", "--repo", "tools", "--owner", "acme", "--assigned"}, "--assigned and --created are not supported with --repo"},
  };
  for (const auto& c : cases) EXPECT_EQ(searchRequest(c.args), c.want) << c.args[2];
}

}  // namespace
}  // namespace vorl::cli
