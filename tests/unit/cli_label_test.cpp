/*
 * Checks the two label lookups against one fixed list: findLabel reads a number as an id and other
 * text as a name, while findLabelByName reads all text as a name.
 */
#include "cli/label/label.h"
#include "cli/names/match.h"

#include <gtest/gtest.h>

#include "base/error.h"

namespace vorl::cli {
namespace {

// The overlaps are deliberate: "12" is the id of one label and the name of another, and two labels
// are called "bug". Keep the order, because the first match wins and a test below uses index 3.
const std::vector<api::Label> kLabels = {
    {7, "bug", "ee0701", "Something is broken"},
    {12, "docs", "0075ca", ""},
    {50, "12", "000000", ""},
    {51, "bug", "ffffff", "a second label of the same name"},
    {60, "Grüße", "123456", ""},
};

/// The id found, or the error text.
std::string lookup(std::string_view text, bool nameOnly) {
  try {
    return std::to_string((nameOnly ? findLabelByName(kLabels, text) : findLabel(kLabels, text)).ID);
  } catch (const base::Error& e) {
    return e.what();
  }
}

// A sign and leading zeros are accepted in an id, so "007" finds 7 and "-0099" is reported as -99.
// Names must match exactly, including case and trailing spaces.
TEST(FindLabel, NumbersAreIdsAndOtherTextIsAnExactName) {
  const struct {
    const char* text;
    std::string byIdOrName, byName;
  } cases[] = {
      {"12", "12", "50"},  // an id wins over a label named "12"
      {"+12", "12", "label \"+12\" not found"},
      {"007", "7", "label \"007\" not found"},
      {"-0099", "label with id -99 not found", "label \"-0099\" not found"},
      {"7", "7", "label \"7\" not found"},
      {"99", "label with id 99 not found", "label \"99\" not found"},
      {"bug", "7", "7"},  // the first of two equal names
      {"Bug", "label \"Bug\" not found", "label \"Bug\" not found"},
      {"bug ", "label \"bug \" not found", "label \"bug \" not found"},
      {"Grüße", "60", "60"},
      {"", "label \"\" not found", "label \"\" not found"},
      {"a\"b", "label \"a\\\"b\" not found", "label \"a\\\"b\" not found"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lookup(c.text, false), c.byIdOrName) << "findLabel " << c.text;
    EXPECT_EQ(lookup(c.text, true), c.byName) << "findLabelByName " << c.text;
  }
}

TEST(FindLabel, EmptyListFindsNothing) {
  EXPECT_THROW(findLabel({}, "1"), base::Error);
  EXPECT_THROW(findLabelByName({}, "bug"), base::Error);
}

TEST(FindLabel, ReturnsTheWholeRecord) {
  // Asked for by id, since the name "bug" would find label 7 first.
  EXPECT_EQ(findLabel(kLabels, "51"), kLabels[3]);
}

}  // namespace
}  // namespace vorl::cli
