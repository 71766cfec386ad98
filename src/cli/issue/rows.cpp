/*
 * Prints issues as tab-separated cells through one TabWriter, so that the columns line up across
 * the whole list.
 */
#include "cli/issue/rows.h"

#include "base/tabwriter.h"

namespace vorl::cli {

void writeIssueRows(std::ostream& out, const Palette& palette, const api::RepoRef& repo,
                    const std::vector<api::Issue>& issues) {
  base::TabWriter tw(out);
  for (const auto& issue : issues) {
    tw.write("#" + std::to_string(issue.Number) + "\t" + palette.coloredState(issue.State) + "\t" + issue.Title +
             "\t" + repo.fullName() + "@" + palette.coloredAuthor(issue.User.Login) + "\t" +
             palette.renderLabels(issue.Labels) + "\n");
  }
  // Must follow the loop, because alignment depends on all rows.
  tw.flush();
}

}  // namespace vorl::cli
