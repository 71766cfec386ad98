/*
 * Compares coloured diff output and the list of changed paths with literal expectations. File
 * headers come out bold, hunk headers cyan, removals red and additions green; context lines stay
 * plain.
 */
#include "cli/pr/diff_view.h"

#include <gtest/gtest.h>

#include "base/terminal_text.h"

namespace vorl::cli {
namespace {

std::string sgr(std::string_view code, std::string_view text) {
  return base::verbatim("\x1b[" + std::string(code) + "m") + std::string(text) + base::verbatim("\x1b[0m");
}

TEST(DiffView, ColoursEachKindOfLine) {
  // "--- a" and "+++ b" before the first hunk are headers; inside a hunk they are changes.
  const std::string diff =
      "diff --git a/x b/x\nindex 1..2\n--- a/x\n+++ b/x\n@@ -1,3 +1,3 @@ f()\n ctx\n--- gone\n+++ added\n"
      "\\ No newline at end of file";
  const std::string want = sgr("1", "diff --git a/x b/x") + "\n" + sgr("1", "index 1..2") + "\n" + sgr("1", "--- a/x") +
                           "\n" + sgr("1", "+++ b/x") + "\n" + sgr("36", "@@ -1,3 +1,3 @@ f()") + "\n ctx\n" +
                           sgr("31", "--- gone") + "\n" + sgr("32", "+++ added") + "\n" +
                           "\\ No newline at end of file";
  EXPECT_EQ(colorDiff(diff), want);
}

TEST(DiffView, PathsComeFromTheGitHeaders) {
  // The second line starts with "+", so it is content and adds no path. The third is a rename: the
  // path after b/ is listed, space included.
  EXPECT_EQ(diffPaths("diff --git a/a b/a\n+diff --git x\ndiff --git a/old b/dir/new name\n--- a/old\n"),
            "a\ndir/new name\n");
  EXPECT_EQ(diffPaths(""), "");
}

}  // namespace
}  // namespace vorl::cli
