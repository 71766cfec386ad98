/*
 * Checks how the certificate sources for TLS are chosen, and which directory contents count as
 * OpenSSL hash links. The choice is tested as a table: each TrustCase goes through
 * chooseTrustStore, which gets the system directory and its hashed state as plain inputs, so these
 * cases touch no disk. The directory check works on real files in a scratch directory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "api/trust_store.h"
#include "scratch_dir.h"

namespace vorl::api {
namespace {

struct TrustCase {
  // Becomes the suffix of the test's name, so googletest needs it unique and made of letters and
  // digits.
  std::string name;
  TrustInputs inputs;
  // An unset value and an empty one are different outcomes, and the comparison keeps them apart.
  std::optional<std::string> caFile;
  std::optional<std::string> caPath;
};

class ChooseTrustStoreTest : public ::testing::TestWithParam<TrustCase> {};

TEST_P(ChooseTrustStoreTest, Chooses) {
  const TrustCase& c = GetParam();
  const TrustStore store = chooseTrustStore(c.inputs);
  EXPECT_EQ(store.caFile, c.caFile);
  EXPECT_EQ(store.caPath, c.caPath);
}

const std::string kSystem = "/usr/lib/ssl/certs";

INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseTrustStoreTest,
    ::testing::Values(
        // SSL_CERT_FILE keeps its meaning whatever the system offers.
        TrustCase{"FileAndDirectoryAsGiven", {"/ca.pem", "/extra", kSystem, true}, "/ca.pem", "/extra"},
        TrustCase{"FileAlone", {"/ca.pem", "", kSystem, true}, "/ca.pem", std::nullopt},
        // Otherwise the hashed system directory stands in for the bundle, which is switched off.
        TrustCase{"SystemDirectory", {"", "", kSystem, true}, "", kSystem},
        TrustCase{"CertDirSearchedBeforeTheSystems", {"", "/extra", kSystem, true}, "", "/extra:" + kSystem},
        // No hash links: libcurl's default bundle, as before.
        TrustCase{"UnhashedSystemKeepsTheDefault", {"", "", kSystem, false}, std::nullopt, std::nullopt},
        TrustCase{"UnhashedSystemWithCertDir", {"", "/extra", kSystem, false}, std::nullopt, "/extra"},
        TrustCase{"NoOpenSsl", {"", "", "", false}, std::nullopt, std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(HoldsHashLinksTest, OnlyNamesOpenSslLooksUp) {
  testing::ScratchDir dir("vorl-trust-");
  EXPECT_FALSE(holdsHashLinks(dir.path().string()));
  EXPECT_FALSE(holdsHashLinks((dir.path() / "missing").string()));
  // The names pile up in one directory, so the last expectation turns true through 5ad8a5d6.0
  // alone: eight lowercase hex digits, a dot and a number.
  for (const std::string name : {"ca-certificates.crt", "5ad8a5d6.r0", "5AD8A5D6.0", "5ad8a5d.0", "5ad8a5d6.", "5ad8a5d6.0x"}) {
    std::ofstream(dir.path() / name) << "x";
    EXPECT_FALSE(holdsHashLinks(dir.path().string())) << name;
  }
  std::ofstream(dir.path() / "5ad8a5d6.0") << "x";
  EXPECT_TRUE(holdsHashLinks(dir.path().string()));
}

}  // namespace
}  // namespace vorl::api
