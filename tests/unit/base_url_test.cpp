#include "base/url.h"

#include <gtest/gtest.h>

#include "base/error.h"

namespace vorl::base {
namespace {

TEST(ParseUrl, SplitsRemoteForms) {
  const struct {
    std::string in, scheme, userinfo, host, hostname, port, path, opaque;
  } cases[] = {
      {"https://h/team/tool.git", "https", "", "h", "h", "", "/team/tool.git", ""},
      {"https://h:8443/x/y", "https", "", "h:8443", "h", "8443", "/x/y", ""},
      {"ssh://git@h:2222/team/tool.git", "ssh", "git", "h:2222", "h", "2222", "/team/tool.git", ""},
      {"https://[::1]:3000/team/tool.git", "https", "", "[::1]:3000", "::1", "3000", "/team/tool.git", ""},
      {"ssh://git@[::1]/team/tool.git", "ssh", "git", "[::1]", "::1", "", "/team/tool.git", ""},
      {"HTTPS://Forge.Example/a", "HTTPS", "", "Forge.Example", "Forge.Example", "", "/a", ""},
      {"https://u:p%40ss@h/a", "https", "u:p%40ss", "h", "h", "", "/a", ""},
      {"https://h:/a", "https", "", "h:", "h", "", "/a", ""},
      {"file:///srv/git/a.git", "file", "", "", "", "", "/srv/git/a.git", ""},
      {"/local/path", "", "", "", "", "", "/local/path", ""},
      {"relative/dir", "", "", "", "", "", "relative/dir", ""},
      {"//h/x", "", "", "h", "h", "", "/x", ""},
      {"host:team/tool.git", "host", "", "", "", "", "", "team/tool.git"},
      {"https://h/a%20b/%C3%A9", "https", "", "h", "h", "", "/a b/\xc3\xa9", ""},
      {"", "", "", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    const Url u = parseUrl(c.in);
    EXPECT_EQ(u.scheme, c.scheme) << c.in;
    EXPECT_EQ(u.userinfo, c.userinfo) << c.in;
    EXPECT_EQ(u.hasUserinfo, !c.userinfo.empty()) << c.in;
    EXPECT_EQ(u.host, c.host) << c.in;
    EXPECT_EQ(u.hostname(), c.hostname) << c.in;
    EXPECT_EQ(u.port(), c.port) << c.in;
    EXPECT_EQ(u.path, c.path) << c.in;
    EXPECT_EQ(u.opaque, c.opaque) << c.in;
  }
}

TEST(ParseUrl, SplitsOffQueryAndFragment) {
  const Url u = parseUrl("https://h/p?a=1&b=%20#sec%20two?x");
  EXPECT_EQ(u.path, "/p");
  EXPECT_EQ(u.rawQuery, "a=1&b=%20");
  EXPECT_EQ(u.fragment, "sec two?x");

  const Url onlyMark = parseUrl("https://h/p?");
  EXPECT_TRUE(onlyMark.forceQuery);
  EXPECT_EQ(onlyMark.rawQuery, "");
  EXPECT_EQ(onlyMark.toString(), "https://h/p?");

  const Url opaque = parseUrl("host:team/tool.git?ref=x#top");
  EXPECT_EQ(opaque.opaque, "team/tool.git");
  EXPECT_EQ(opaque.rawQuery, "ref=x");
  EXPECT_EQ(opaque.fragment, "top");
}

TEST(ParseUrl, RejectsWithQuotedInput) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"1host:team/tool.git",
       R"(parse "1host:team/tool.git": first path segment in URL cannot contain colon)"},
      {"git@h:team/tool.git",
       R"(parse "git@h:team/tool.git": first path segment in URL cannot contain colon)"},
      {"[::1]:3000/team/tool.git",
       R"(parse "[::1]:3000/team/tool.git": first path segment in URL cannot contain colon)"},
      {"https://h/%zz", R"(parse "https://h/%zz": invalid URL escape "%zz")"},
      {"https://h/a%4", R"(parse "https://h/a%4": invalid URL escape "%4")"},
      {"https://h/#%g1", R"(parse "https://h/#%g1": invalid URL escape "%g1")"},
      {":x", R"(parse ":x": missing protocol scheme)"},
      {"https://h:80a/x", R"(parse "https://h:80a/x": invalid port ":80a" after host)"},
      {"https://[::1]x/", R"(parse "https://[::1]x/": invalid port "x" after host)"},
      {"https://[::1/", R"(parse "https://[::1/": missing ']' in host)"},
      {"https://h o/", R"(parse "https://h o/": invalid character " " in host name)"},
      {"https://h%41/", R"(parse "https://h%41/": invalid URL escape "%41")"},
      // the error shows the address without its user information, which may be a password
      {"https://u\"x@h/", R"(parse "https://h/": invalid userinfo)"},
      {"https://bob:TOKEN@h o/", R"(parse "https://h o/": invalid character " " in host name)"},
      {"https://h/a\nb", R"(parse "https://h/a\nb": invalid control character in URL)"},
  };
  for (const auto& c : cases) {
    try {
      parseUrl(c.in);
      ADD_FAILURE() << "accepted " << c.in;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.want);
    }
  }
}

TEST(WithoutUserinfo, DropsWhatPrecedesTheAuthoritysLastAt) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"https://bob:TOKEN@lab.test", "https://lab.test"},
      {"https://bob:TO@KEN@lab.test:8443/x?y#z", "https://lab.test:8443/x?y#z"},
      {"https://@lab.test", "https://lab.test"},
      {"https://lab.test/team/t@ol", "https://lab.test/team/t@ol"},  // an '@' of the path stays
      {"https://lab.test?u=a@b", "https://lab.test?u=a@b"},
      {"git@lab.test:team/tool.git", "git@lab.test:team/tool.git"},  // an SSH login is no password
      {"ssh://git@lab.test:2222/team/tool.git", "ssh://git@lab.test:2222/team/tool.git"},
      {"SSH://git:pw@lab.test/x", "SSH://lab.test/x"},
      {"http://TOKEN@lab.test/x", "http://lab.test/x"},  // over http a user name may be a token
      {"ht tp://bob:x@h o", "ht tp://h o"},                          // whether or not it parses
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(withoutUserinfo(c.in), c.want) << c.in;
}

TEST(UrlToString, ReEscapesThePath) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"https://h/team/tool.git", "https://h/team/tool.git"},
      {"https://h/a b/c", "https://h/a%20b/c"},
      {"https://h/a%2Fb", "https://h/a%2Fb"},   // valid escapes are written back as they came
      {"https://h/%61 b", "https://h/a%20b"},   // an unescaped space voids the written form
      {"https://h/caf\xc3\xa9", "https://h/caf%C3%A9"},
      {"https://h/$&+,:;=@", "https://h/$&+,:;=@"},
      {"ssh://git@[::1]:2222/x?y=1#f g", "ssh://git@[::1]:2222/x?y=1#f%20g"},
      {"file:///srv/git/a.git", "file:///srv/git/a.git"},
      {"file:/srv/a", "file:/srv/a"},
      {"host:team/tool.git", "host:team/tool.git"},
      {"/local/path", "/local/path"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseUrl(c.in).toString(), c.want) << c.in;

  Url built;
  built.path = "a:b/c";
  EXPECT_EQ(built.toString(), "./a:b/c");  // must not read back as scheme "a"
  built = Url{};
  built.scheme = "https";
  built.host = "h";
  built.path = "x?y";
  EXPECT_EQ(built.toString(), "https://h/x%3Fy");
}

TEST(QueryEncoding, SortsKeysAndEscapesFormStyle) {
  EXPECT_EQ(encodeQuery({}), "");
  EXPECT_EQ(encodeQuery({{"type", "issues"}, {"state", "open"}, {"limit", "50"}, {"labels", "a b,c"}}),
            "labels=a+b%2Cc&limit=50&state=open&type=issues");
  EXPECT_EQ(encodeQuery({{"b", ""}, {"B", "x"}, {"q&k", "1=2"}}), "B=x&b=&q%26k=1%3D2");
}

TEST(QueryEncoding, EscapesEveryReservedByte) {
  const struct {
    std::string in, query, path;
  } cases[] = {
      {"AZaz09-_.~", "AZaz09-_.~", "AZaz09-_.~"},
      {"a b", "a+b", "a%20b"},
      {"team/tool", "team%2Ftool", "team%2Ftool"},
      {"!*'();:@&=+$,?#[]%", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%3F%23%5B%5D%25",
       "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%3F%23%5B%5D%25"},
      {"\xc3\xa9\n", "%C3%A9%0A", "%C3%A9%0A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(queryEscape(c.in), c.query) << c.in;
    EXPECT_EQ(pathEscape(c.in), c.path) << c.in;
  }
}

TEST(LoopbackHost, OnlyThisMachineItself) {
  for (const char* host : {"localhost", "LocalHost", "127.0.0.1", "127.255.3.4", "::1", "0:0:0:0:0:0:0:1"}) {
    EXPECT_TRUE(isLoopbackHost(host)) << host;
  }
  for (const char* host : {"", "localhost.example", "mylocalhost", "128.0.0.1", "127.0.0", "127.0.0.1.nip.io",
                           "0127.0.0.1", "::2", "::ffff:127.0.0.1", "[::1]", "10.0.0.1", "forge.example"}) {
    EXPECT_FALSE(isLoopbackHost(host)) << host;
  }
}

}  // namespace
}  // namespace vorl::base
