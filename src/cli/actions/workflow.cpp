/*
 * Copies a named workflow's files from a source repository into the working tree and completes
 * workflow names for the shell. The init command picks and checks the source, clones it, selects
 * files by name and refuses to overwrite local changes unless forced. It then works in two phases:
 * every file is first copied beside its target, and only then are the copies renamed into place.
 * Completion shares the source rules and the name parsing, but asks the source's API for a listing
 * instead of cloning.
 */
#include "cli/actions/workflow.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include "api/repositories.h"
#include "base/error.h"
#include "base/file.h"
#include "base/quote.h"
#include "base/tempfile.h"
#include "base/url.h"
#include "base/utf8.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "repo/repo.h"
#include "repo/worktree.h"

namespace vorl::cli {
namespace {

std::string workflowInitHelp() {
  return "Copy the workflow files of <name> from the workflow source repository into\n"
         ".forgejo/workflows at the top of the working tree.\n"
         "\n"
         "The source is " + std::string(kWorkflowSourceURL) + " unless --from URL or the\n"
         "git configuration key " + std::string(kWorkflowSourceKey) + " names another (the flag wins; the\n"
         "repository's setting wins over the global one, as in git config). A source is an\n"
         "https repository address (https://host/owner/name).";
}

/// Where workflow files live, in the source repository and in the project alike.
constexpr std::string_view kWorkflowDir = ".forgejo/workflows";

struct WorkflowInitOptions {
  // Empty means the default branch of the source.
  std::string ref;
  // Empty lets the git configuration, and after it the built-in address, decide.
  std::string from;
  // Skips the check for local changes; the copy and rename phases stay the same.
  bool force = false;
};

/// One file to copy.
struct Job {
  std::string srcPath;    ///< inside the clone
  std::string targetRel;  ///< relative to the working-tree top
  std::string targetAbs;
};

/// A temporary copy beside its target, waiting to be renamed over it.
struct Written {
  std::string tmp;
  std::string dst;
};

// Always puts one slash between the parts, so dir is expected without a trailing slash.
std::string joinPath(std::string_view dir, std::string_view name) {
  std::string path(dir);
  path += '/';
  path += name;
  return path;
}

std::string joinPaths(const std::vector<std::string>& paths, std::string_view separator) {
  std::string out;
  for (const auto& path : paths) {
    if (!out.empty()) out += separator;
    out += path;
  }
  return out;
}

/// Names of the entries of `dir` that are not directories, in ascending order.
std::vector<std::string> listFiles(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error-code forms do not throw: a failed open or step sets ec and ends the loop, and the
  // check after it reports the failure. A missing directory therefore becomes an error, not an
  // empty list.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!std::filesystem::is_directory(it->symlink_status())) names.push_back(it->path().filename().string());
  }
  if (ec) throw base::Error("reading " + dir + ": " + ec.message());
  // Directory order is unspecified; sorting makes the order of copying and of the messages
  // repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

/// The files of workflow `name` in the clone, as jobs against the working-tree top `top`;
/// throws, listing the workflows there are, when there is none.
std::vector<Job> findJobs(const std::string& clone, const std::string& top, const std::string& name,
                          const std::string& sourceURL) {
  const std::string sourceDir = joinPath(clone, kWorkflowDir);
  const std::vector<std::string> files = listFiles(sourceDir);
  std::vector<Job> jobs;
  for (const auto& file : files) {
    const auto parsed = parseWorkflowFilename(file);
    // The whole workflow part must match: "go" selects "go-ci.yaml" but not "go-service-ci.yaml",
    // whose workflow is "go-service".
    if (!parsed || parsed->workflow != name) continue;
    const std::string rel = joinPath(kWorkflowDir, file);
    jobs.push_back({joinPath(sourceDir, file), rel, joinPath(top, rel)});
  }
  if (jobs.empty()) {
    // The list of available names comes from the same files, parsed by the same rule, so each name
    // shown would be found.
    throw base::Error("no files match workflow " + base::quote(name) + " in " + sourceURL +
                      "; available: " + joinPaths(workflowNames(files), ", "));
  }
  return jobs;
}

/// Refuses, listing them all, targets that exist and are untracked or changed against HEAD.
void refuseLocalChanges(const std::string& top, const std::vector<Job>& jobs) {
  std::vector<std::string> blocking;
  for (const auto& job : jobs) {
    std::error_code ec;
    // Looks at the entry itself and does not follow a link, so a dangling link at the target
    // counts as existing too.
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(job.targetAbs, ec));
    // Collects every blocking target before refusing, so the user sees them all at once.
    if (exists && !repo::isTrackedAndClean(top, job.targetRel)) blocking.push_back(job.targetRel);
  }
  if (!blocking.empty()) {
    throw base::Error(
        "refusing to overwrite (file exists with local changes, or is untracked); pass --force to override:\n  " +
        joinPaths(blocking, "\n  "));
  }
}

// Removes the copies from index from onwards; results of unlink are ignored, as the callers are
// already reporting another failure.
void removeCopies(const std::vector<Written>& copies, std::size_t from = 0) {
  for (std::size_t i = from; i < copies.size(); ++i) ::unlink(copies[i].tmp.c_str());
}

/// Copies every job's source beside its target; on a failure removes the copies made so far.
std::vector<Written> copyPhase(const std::vector<Job>& jobs, const std::string& targetDir) {
  std::vector<Written> copies;
  try {
    for (const auto& job : jobs) {
      // For "go-ci.yaml" the copy is named ".go-ci.yaml.vorl-", a unique part and ".tmp". Since it
      // does not end in ".yaml", a leftover copy would not be parsed as a workflow file.
      const std::string pattern = "." + base::baseName(job.targetAbs) + ".vorl-*.tmp";
      // The copy is made in the target's own directory, so the later rename need not cross file
      // systems, which rename cannot do.
      copies.push_back({copyToTemp(job.srcPath, targetDir, pattern), job.targetAbs});
    }
  } catch (...) {
    // Covers the copies of earlier jobs; copyToTemp cleans up after its own failure.
    removeCopies(copies);
    throw;
  }
  return copies;
}

/// Renames every copy over its target; after a failure removes the copies not renamed and
/// names the targets already replaced on standard error.
void renamePhase(Context& ctx, const std::vector<Written>& copies, const std::vector<Job>& jobs) {
  // Relies on copies[i] belonging to jobs[i], which holds because copyPhase adds one copy per job
  // in the same order.
  for (std::size_t i = 0; i < copies.size(); ++i) {
    if (::rename(copies[i].tmp.c_str(), copies[i].dst.c_str()) == 0) continue;
    // Taken before the clean-up, whose unlink calls may change errno.
    const std::string cause = std::strerror(errno);
    // Starts at i because the copy whose rename failed is still there; those before it have become
    // the targets.
    removeCopies(copies, i);
    if (i > 0) {
      std::vector<std::string> done;
      // If the third rename fails, i is 2 and the targets of jobs 0 and 1 are named. They stay
      // replaced, as nothing is rolled back.
      for (std::size_t j = 0; j < i; ++j) done.push_back(jobs[j].targetRel);
      ctx.err() << "partial success: wrote " << joinPaths(done, ", ") << "\n";
    }
    throw base::Error("renaming to " + copies[i].dst + ": " + cause);
  }
}

// The steps that can refuse come first: source, ref, clone, matching files and local changes are
// settled before the working tree is touched.
void workflowInitRun(Context& ctx, const WorkflowInitOptions& o, const Args& args) {
  const std::string& name = args[0];
  // Targets are relative to the top, wherever in the tree the command runs.
  const std::string top = repo::topLevel(ctx.dir());
  const WorkflowSource source = chooseWorkflowSource(o.from, ctx.dir());
  std::string ref = o.ref;
  if (ref.empty()) {
    try {
      // Asked only when --ref is missing, since it needs the remote.
      ref = repo::defaultBranch(source.url);
    } catch (const std::exception& e) {
      throw base::wrap("resolving default branch of " + source.url, e);
    }
  }
  // Must stay alive until copyPhase is done, because the jobs hold paths into the clone.
  base::TempDir clone = repo::shallowClone(source.url, ref);  // goes on every way out
  const std::vector<Job> jobs = findJobs(clone.path(), top, name, source.url);
  if (!o.force) refuseLocalChanges(top, jobs);

  const std::string targetDir = joinPath(top, kWorkflowDir);
  try {
    // Comes after the check above, so a refused command does not leave a new directory behind.
    base::makeDirectories(targetDir, 0755);
  } catch (const std::exception& e) {
    throw base::wrap("creating " + targetDir, e);
  }
  // copyPhase finishes before renamePhase starts, so a source that cannot be read or a full disk
  // shows up while the targets are still unchanged.
  renamePhase(ctx, copyPhase(jobs, targetDir), jobs);
  // Reached only when every rename succeeded; a partial result is reported by renamePhase instead.
  for (const auto& job : jobs) ctx.out() << "wrote " << job.targetRel << "\n";
}

/// Workflow names in the chosen source repository (at --ref) that begin with the word. Unlike
/// the other providers it filters by the word itself.
cmd::Completion completeWorkflowNames(Context& ctx, const WorkflowInitOptions& o, const Args& args,
                                      const std::string& word) {
  // The command takes one name, so there is nothing to offer once it has been typed.
  if (!args.empty()) return {{}, cmd::DirectiveNoFileComp};
  try {
    // Uses the --from already on the command line, so the names offered come from the source that
    // init would use.
    const WorkflowSource source = chooseWorkflowSource(o.from, ctx.dir());
    api::Client client = newWorkflowSourceClient(ctx, source);
    const auto entries = api::Result<std::vector<api::ContentEntry>>(
        client.send(api::listContents({source.info.Owner, source.info.Name}, kWorkflowDir, o.ref)));
    std::vector<std::string> files;
    for (const auto& entry : entries) {
      // Leaves out directories, as listFiles does for a clone.
      if (entry.Type == "file") files.push_back(entry.Name);
    }
    return {workflowNames(files, word), cmd::DirectiveNoFileComp};
  } catch (const std::exception&) {
    // An unreachable or refused source must not print an error into the line being typed; the
    // shell gets the error directive and no candidates.
    return {{}, cmd::DirectiveError};
  }
}

}  // namespace

// Splits at the last dash of the stem: "go-service-ci.yaml" gives "go-service" and "ci". Names
// without a dash, with an empty part such as "-ci.yaml" or "go-.yaml", or with another extension
// such as ".yml" give nullopt.
std::optional<WorkflowFileName> parseWorkflowFilename(std::string_view fileName) {
  constexpr std::string_view kExtension = ".yaml";
  if (!fileName.ends_with(kExtension)) return std::nullopt;
  const std::string_view stem = fileName.substr(0, fileName.size() - kExtension.size());
  const auto dash = stem.rfind('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == stem.size()) return std::nullopt;
  return WorkflowFileName{std::string(stem.substr(0, dash)), std::string(stem.substr(dash + 1))};
}

// The set sorts the names and drops repeats: "go-ci.yaml" and "go-release.yaml" together give one
// "go". An empty prefix matches every name, and files that do not parse are skipped.
std::vector<std::string> workflowNames(const std::vector<std::string>& fileNames, std::string_view prefix) {
  std::set<std::string> names;
  for (const auto& file : fileNames) {
    const auto parsed = parseWorkflowFilename(file);
    if (parsed && parsed->workflow.starts_with(prefix)) names.insert(parsed->workflow);
  }
  return {names.begin(), names.end()};
}

// Returns the path of a finished, closed copy, which the caller must rename or remove. On failure
// nothing is left behind: the source is read before the file is created, and later errors unlink
// it.
std::string copyToTemp(const std::string& source, const std::string& dir, std::string_view pattern) {
  std::string content;
  try {
    content = base::readFile(source);
  } catch (const std::exception& e) {
    throw base::wrap("reading " + source, e);
  }
  const auto star = pattern.find('*');
  // The first star marks the place of the unique part. Without one, substr(0, npos) makes the
  // whole pattern the prefix and the suffix stays empty.
  const std::string_view prefix = pattern.substr(0, star);
  const std::string_view suffix = star == std::string_view::npos ? std::string_view() : pattern.substr(star + 1);
  base::OpenFile file;
  try {
    file = base::createUniqueFile(dir, prefix, suffix);
  } catch (const std::exception& e) {
    throw base::wrap("creating temp file", e);
  }
  try {
    base::writeAll(file.fd, file.path, content);
  } catch (const std::exception& e) {
    ::close(file.fd);
    ::unlink(file.path.c_str());
    throw base::wrap("writing temp file", e);
  }
  // Some file systems report a failed write only at close, so the copy counts as good only after
  // this succeeds. The descriptor is not closed a second time.
  if (::close(file.fd) != 0) {
    const std::string cause = std::strerror(errno);
    ::unlink(file.path.c_str());
    throw base::Error("closing temp file: close " + file.path + ": " + cause);
  }
  return file.path;
}

// Accepts or refuses an address before git or the API client gets it. The origin, such as "--from"
// or the configuration key, opens the error so that the user knows which setting to change.
WorkflowSource parseWorkflowSource(const std::string& url, std::string_view origin) {
  // Only builds the error; each check throws it itself.
  const auto refuse = [&](std::string_view why) {
    return base::Error(std::string(origin) + " " + base::quote(url) + ": " + std::string(why) +
                       "; a workflow source is an https repository address (https://host/owner/name)");
  };
  // Only an https address is cloned: git would take the others (scp-style, "ext::", file://)
  // as further ways to run or read something.
  if (!base::toLowerUnicode(url.substr(0, 8)).starts_with("https://")) throw refuse("not https");
  base::Url parsed;
  try {
    parsed = base::parseUrl(url);
  } catch (const std::exception&) {
    throw refuse("not a URL");
  }
  if (parsed.hostname().empty()) throw refuse("no host");
  if (parsed.hasUserinfo) throw refuse("user information in the address");
  if (!parsed.rawQuery.empty() || parsed.forceQuery || !parsed.fragment.empty()) {
    throw refuse("a query or fragment in the address");
  }
  try {
    // The address is kept as written for git, with the parsed owner and name beside it for the
    // API.
    return {url, repo::parseRemoteURL(url)};
  } catch (const std::exception&) {
    throw refuse("no owner and repository in the path");
  }
}

// The first source that is set wins, even if it is then refused: a bad --from is an error and does
// not fall back to the configuration.
WorkflowSource chooseWorkflowSource(const std::string& from, const std::string& dir) {
  if (!from.empty()) return parseWorkflowSource(from, "--from");
  const std::string key(kWorkflowSourceKey);
  if (std::string configured = repo::gitConfig(dir, key); !configured.empty()) {
    return parseWorkflowSource(configured, key);
  }
  // The built-in address passes through the same checks as the others.
  return parseWorkflowSource(std::string(kWorkflowSourceURL), "built-in source");
}

// Builds a client for the source's host, which may differ from the host of the repository the user
// works in.
api::Client newWorkflowSourceClient(Context& ctx, const WorkflowSource& source) {
  const repo::Info& info = source.info;
  std::string token;
  try {
    token = info.credential(ctx.dir());
  } catch (const std::exception&) {
    // The source is public: without a stored token the requests go out without one.
  }
  api::Client client(info.apiURL(), token, ctx.newTransport());
  client.Debug = ctx.debug();
  // The client keeps a pointer to the context's error stream, so it must not be used after the
  // context is gone.
  client.DebugOut = &ctx.err();
  return client;
}

CommandTable workflowCommands() {
  return {
      group("", "workflow", "Workflow scaffolding",
            "Workflow scaffolding: write a workflow file into the repository from a template (init),\n"
            "and run a workflow of the repository on the forge (run)."),
      command("workflow", CommandDecl<WorkflowInitOptions>{
                              .use = "init <name>",
                              .shortText = "Copy workflow files from " + std::string(kWorkflowSourceURL),
                              .json = JsonRule::None,
                              .scope = Scope::None,
                              .args = cmd::Args::exactly(1),
                              .completeWith = completeWorkflowNames,
                              .flags =
                                  [](cmd::Command& c, WorkflowInitOptions& o) {
                                    c.flags().stringVar(&o.ref, "ref", 0, "",
                                                        "source `ref` (branch, tag, sha); default: remote HEAD");
                                    // The default stays empty, not the built-in address, because
                                    // chooseWorkflowSource reads an empty value as "flag not
                                    // given" and only then looks at the configuration.
                                    c.flags().stringVar(&o.from, "from", 0, "",
                                                        "workflow source (https repository `url`); default: " +
                                                            std::string(kWorkflowSourceKey) + ", else the built-in one");
                                    c.flags().boolVar(&o.force, "force", 0, false,
                                                      "overwrite existing files unconditionally");
                                  },
                              .run = workflowInitRun,
                              .longText = workflowInitHelp(),
                          }),
  };
}

}  // namespace vorl::cli
