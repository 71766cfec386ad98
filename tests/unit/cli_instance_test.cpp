/*
 * Checks how instance addresses are normalised, registered, looked up and listed, and how the
 * login behind a token is read. The table tests call functions directly and need no set-up. The
 * registry tests write `vorl.*` keys to the global git config through a fixture, then resolve from
 * inside a repository or from a plain directory, since the place decides the result when no value
 * is given. The token tests script one HTTP answer and run a real client on it. Errors are
 * compared as complete text, so rewording a message means changing these tables too.
 */
#include "cli/core/instance.h"
#include "cli/login/login.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/process.h"
#include "fake_transport.h"
#include "git_sandbox.h"

namespace vorl::cli {
namespace {

using testing::errorOf;

TEST(NormalizeInstanceURL, CanonicalForms) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"forge.example", "https://forge.example"},
      {"  forge.example/\t\n", "https://forge.example"},
      {"\u3000forge.example\u00a0", "https://forge.example"},  // Unicode white space
      {"HTTPS://forge.example", "https://forge.example"},
      {"http://forge.example", "http://forge.example"},
      {"https://forge.example///", "https://forge.example"},
      {"https://forge.example:8443/", "https://forge.example:8443"},
      {"forge.example:3000/git/", "https://forge.example:3000/git"},
      {"https://forge.example/my%20forge//", "https://forge.example/my%20forge"},
      {"https://forge.example/a%2fb", "https://forge.example/a/b"},  // re-escaped from the decoded path
      {"https://[::1]:3000", "https://[::1]:3000"},
  };
  for (const auto& c : cases) {
    // The outer check turns a thrown error into a mismatch with "(no error)" that shows the
    // message; the inner one compares the result.
    EXPECT_EQ(errorOf([&] { EXPECT_EQ(normalizeInstanceURL(c.in), c.want) << c.in; }), "(no error)") << c.in;
  }
}

TEST(NormalizeInstanceURL, Refusals) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"ftp://forge.example", "invalid instance URL \"ftp://forge.example\": scheme must be https or http"},
      {"ssh://git@forge.example", "invalid instance URL \"ssh://git@forge.example\": scheme must be https or http"},
      {"https://forge.example/?x=1", "invalid instance URL \"https://forge.example/?x=1\": want https://host[/path]"},
      {"forge.example?", "invalid instance URL \"https://forge.example?\": want https://host[/path]"},
      {"https://forge.example#top", "invalid instance URL \"https://forge.example#top\": want https://host[/path]"},
      {"https://forge.example#", "invalid instance URL \"https://forge.example#\": want https://host[/path]"},
      // user information, perhaps a password, is never shown
      {"https://me:pw@forge.example",
       "invalid instance URL \"https://forge.example\": want https://host[/path] without user name or password"},
      {"https://@forge.example",
       "invalid instance URL \"https://forge.example\": want https://host[/path] without user name or password"},
      {"https://me:pw@forge.example/%zz",
       "invalid instance URL \"https://forge.example/%zz\": parse \"https://forge.example/%zz\": "
       "invalid URL escape \"%zz\""},
      {"https://", "invalid instance URL \"https://\": want https://host[/path]"},
      {"", "invalid instance URL \"https://\": want https://host[/path]"},
      {"https:///path", "invalid instance URL \"https:///path\": want https://host[/path]"},
      {"https://forge.example/%zz",
       "invalid instance URL \"https://forge.example/%zz\": parse \"https://forge.example/%zz\": "
       "invalid URL escape \"%zz\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf([&] { normalizeInstanceURL(c.in); }), c.want) << c.in;
  }
}

// These instances take the URL as it stands, without normalising it, so a malformed one can get
// this far. For "/%zz" host() gives an empty string instead of throwing, and apiURL() still
// appends its suffix. host() drops the port and the brackets of an IPv6 address.
TEST(Instance, HostAndAPIURL) {
  const struct {
    std::string url, host, api;
  } cases[] = {
      {"https://forge.example", "forge.example", "https://forge.example/api/v1"},
      {"https://forge.example:8443/git", "forge.example", "https://forge.example:8443/git/api/v1"},
      {"https://[::1]:3000", "::1", "https://[::1]:3000/api/v1"},
      {"https://forge.example/%zz", "", "https://forge.example/%zz/api/v1"},
  };
  for (const auto& c : cases) {
    const Instance inst{"", c.url, ""};
    EXPECT_EQ(inst.host(), c.host) << c.url;
    EXPECT_EQ(inst.apiURL(), c.api) << c.url;
  }
  // The default alias of an IPv6 instance is no valid alias, so login needs --alias there.
  EXPECT_FALSE(validAlias(Instance{"", normalizeInstanceURL("https://[::1]:3000"), ""}.host()));
}

// An alias starts with an ASCII letter or digit and may go on with those, ".", "_" and "-". The
// two newline rows make sure that the whole string has to match, not just one line of it. Refusing
// ":" keeps "host:3000" from ever being an alias, so such a value can be read as an address.
TEST(ValidAlias, Pattern) {
  const struct {
    std::string alias;
    bool ok;
  } cases[] = {
      {"work", true},       {"forge.example", true}, {"0day", true},  {"a_b-c.d", true}, {"A", true},
      {"", false},          {".hidden", false},      {"-x", false},   {"_x", false},     {"a b", false},
      {"a/b", false},       {"host:3000", false},    {"a\n", false},  {"\nwork", false}, {"grüße", false},
      {"forge.example:443", false},
  };
  for (const auto& c : cases) EXPECT_EQ(validAlias(c.alias), c.ok) << c.alias;
}

/// Registry tests run in a git sandbox with a directory "outside" any repository.
class InstanceRegistry : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, and members are constructed before SetUp runs, so
  // root_ is usable here.
  void SetUp() override { std::filesystem::create_directory(root_ / "outside"); }

  /// A new repository with remote origin at `remote`.
  std::string repository(const std::string& remote) {
    // Call this once per test: the directory name is fixed, and `git remote add` refuses a name
    // that already exists. The remote itself need not exist, because adding it only records the
    // address.
    const auto dir = root_ / "repo";
    std::filesystem::create_directory(dir);
    testing::GitSandbox::git(dir, {"init", "-q"});
    testing::GitSandbox::git(dir, {"remote", "add", "origin", remote});
    return dir;
  }

  // Setting a key again replaces its value, which lets a test change `vorl.default` halfway
  // through.
  void setGlobal(const std::string& key, const std::string& value) {
    testing::GitSandbox::git(root_, {"config", "--global", key, value});
  }

  std::string outside() const { return root_ / "outside"; }

  // Keep this order: root_ is a reference obtained from sandbox_, and members are initialised in
  // the order they are declared.
  testing::GitSandbox sandbox_;
  const std::filesystem::path& root_ = sandbox_.root();
};

// An instance without an alias shows as a leading " | ", which tells a plain address from a
// registered one.
std::string describe(const Instance& inst) { return inst.alias + " | " + inst.url + " | " + inst.source; }

// Success and failure both become one string, so a table can mix them. Only base::Error is turned
// into text; another exception fails the test.
std::string resolved(const std::string& dir, const std::string& value) {
  try {
    return describe(resolveInstance(dir, value));
  } catch (const base::Error& e) {
    return e.what();
  }
}

// An explicit value has to win over everything around it. The default alias and the origin remote
// are both set, yet each value must resolve to the same text inside the repository and outside it.
// A value that is no registered alias is read as an address if it looks like one, as
// "localhost:3000" does; a bare word such as "nosuch" is an unknown alias.
TEST_F(InstanceRegistry, ResolveInstanceWithAValue) {
  // Git takes what lies between the first and the last dot as the subsection, so this key
  // registers the alias "my.forge".
  setGlobal("vorl.my.forge.url", "https://forge.example/");
  setGlobal("vorl.codeberg.org.url", "https://elsewhere.example");
  // Git stores this unusable address without complaint. It is refused when the alias is resolved,
  // and the error names the config key to correct.
  setGlobal("vorl.broken.url", "ftp://forge.example");
  setGlobal("vorl.default", "my.forge");
  const std::string repo = repository("git@forge.example:team/tool.git");
  const struct {
    std::string value, want;
  } cases[] = {
      {"my.forge", "my.forge | https://forge.example | --instance alias"},
      // a registered alias beats a host of the same spelling
      {"codeberg.org", "codeberg.org | https://elsewhere.example | --instance alias"},
      {"nosuch", "unknown instance alias \"nosuch\" (see `vorl login --list`)"},
      {"forge.example.org", " | https://forge.example.org | --instance URL"},
      {"localhost:3000", " | https://localhost:3000 | --instance URL"},
      {"http://forge.example/git/", " | http://forge.example/git | --instance URL"},
      {"https://forge.example?x", "invalid instance URL \"https://forge.example?x\": want https://host[/path]"},
      {"broken",
       "git config vorl.broken.url: invalid instance URL \"ftp://forge.example\": scheme must be https or http"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolved(repo, c.value), c.want) << "in a repository: " << c.value;
    EXPECT_EQ(resolved(outside(), c.value), c.want) << "outside: " << c.value;
  }
}

// Without a value the origin remote comes first and `vorl.default` second. The steps build on each
// other: the first check needs an empty registry, and the later ones add a repository, an alias
// and a default.
TEST_F(InstanceRegistry, ResolveInstanceWithoutAValue) {
  EXPECT_EQ(resolved(outside(), ""),
            "no Forgejo instance: pass --instance, run inside a repository, or register a default with "
            "`vorl login <url>`");
  const std::string repo = repository("https://Forge.Example:8443/team/tool.git");
  setGlobal("vorl.work.url", "https://work.example/git/");
  setGlobal("vorl.default", "work");
  EXPECT_EQ(resolved(repo, ""), " | https://Forge.Example | git remote origin");
  EXPECT_EQ(resolved(outside(), ""), "work | https://work.example/git | vorl.default");
  // No `vorl.gone.url` exists. A default that points nowhere is reported as an unknown alias, not
  // as a missing instance.
  setGlobal("vorl.default", "gone");
  EXPECT_EQ(resolved(outside(), ""), "unknown instance alias \"gone\" (see `vorl login --list`)");
}

// With nothing registered the notice goes to the error stream and the output stays empty.
// Otherwise aliases are listed in sorted order and padded to the longest one: "work" is filled up
// to the 13 characters of "forge.example", then two spaces follow.
TEST_F(InstanceRegistry, RegisteredInstancesAndTheirListing) {
  std::ostringstream out, err;
  listInstances(out, err, outside());
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "No instances registered (see vorl login).\n");

  setGlobal("vorl.work.url", "https://work.example/");  // listed as stored, not normalised
  setGlobal("vorl.forge.example.url", "https://forge.example");
  setGlobal("vorl.default", "work");
  // Neither this key nor `vorl.default` has a subsection and a `url` name, so neither may appear
  // as an instance.
  setGlobal("vorl.token", "not-an-instance");
  EXPECT_EQ(registeredInstances(outside()),
            (std::map<std::string, std::string>{{"forge.example", "https://forge.example"},
                                                {"work", "https://work.example/"}}));
  std::ostringstream out2, err2;
  listInstances(out2, err2, outside());
  EXPECT_EQ(out2.str(),
            "forge.example  https://forge.example\n"
            "work           https://work.example/  (default)\n");
  EXPECT_EQ(err2.str(), "");
}

/// tokenUser against one scripted answer to GET /user: the login or the error text.
std::string userFor(int status, const std::string& body) {
  // Declared before the client, so it is destroyed after the client that uses its transport.
  testing::FakeTransport fake;
  fake.expect("GET", "https://forge.example/api/v1/user").reply(status, body);
  api::Client client("https://forge.example/api/v1", "tok", fake.transport());
  try {
    // The prefix keeps an empty login distinguishable from an empty error text.
    return "login=" + tokenUser(client);
  } catch (const base::Error& e) {
    return e.what();
  }
}

// Only 401 counts as a rejected token. A 403 yields an empty login instead of an error, since a
// token may be valid and merely lack the scope to read its user; 204 does the same. With 200, a
// missing login is empty too, but a login of the wrong type or an empty body is a decoding error.
TEST(TokenUser, StatusRules) {
  const struct {
    int status;
    std::string body, want;
  } cases[] = {
      {200, R"({"id":1,"login":"alice"})", "login=alice"},
      {200, R"({"id":1})", "login="},
      {200, R"({"login":7})", "decoding user: member \"login\" of User: cannot decode number into string"},
      {200, "",
       "decoding user: parse error at line 1, column 1: syntax error while parsing value - unexpected end of "
       "input; expected '[', '{', or a literal"},
      {401, R"({"message":"user does not exist"})", "token rejected by the server (401 Unauthorized)"},
      {403, R"({"message":"token does not have at least one of required scope(s): [read:user]"})", "login="},
      {204, "", "login="},
      {500, R"({"message":"database is locked"})", "500 Internal Server Error: database is locked"},
  };
  for (const auto& c : cases) EXPECT_EQ(userFor(c.status, c.body), c.want) << c.status << " " << c.body;
}

// A failure below HTTP has no status to judge, so its text must arrive unchanged, without a prefix
// such as "decoding user:".
TEST(TokenUser, TransportErrorsPassThrough) {
  testing::FakeTransport fake;
  fake.expect("GET", "https://forge.example/api/v1/user").fail("connection refused");
  api::Client client("https://forge.example/api/v1", "tok", fake.transport());
  EXPECT_EQ(errorOf([&] { tokenUser(client); }), "connection refused");
}

}  // namespace
}  // namespace vorl::cli
