// Releases of a repository and their files: list, view, create, upload, download, delete.
#include <fnmatch.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "api/releases.h"
#include "base/byte_size.h"
#include "base/error.h"
#include "base/file.h"
#include "base/interrupt_note.h"
#include "base/json_indent.h"
#include "base/quote.h"
#include "base/relative_time.h"
#include "base/shell_words.h"
#include "base/tabwriter.h"
#include "cli/core/common_flags.h"
#include "cli/browser/browser.h"
#include "cli/ask/changes.h"
#include "cli/closing/closing.h"
#include "cli/completion/completion.h"
#include "cli/editor/editor.h"
#include "cli/browser/show_group.h"
#include "cli/progress/progress.h"
#include "cli/release/files.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"

namespace vorl::cli {
namespace {

// The two filters are passed on to the list request. The limit of 30 is repeated as the flag's
// default in releaseCommands, so the two change together.
struct ReleaseListOptions {
  int64_t limit = 30;
  bool drafts = false;
  bool prereleases = false;
};

struct ReleaseViewOptions {
  bool web = false;
};

// The notes are optional rather than plain strings so that `--notes ""` can be told from no flag
// at all: the first gives empty notes at once, the second may open the editor. See releaseNotes.
struct ReleaseCreateOptions {
  std::string title;
  std::optional<std::string> notes;
  std::optional<std::string> notesFile;
  std::string target;
  bool draft = false;
  bool prerelease = false;
  bool quiet = false;
};

// An empty optional means that the flag was not given and the field is to stay as it is. A plain
// bool could not tell `--draft=false`, which publishes, from a command that says nothing about
// drafts.
struct ReleaseEditOptions {
  std::optional<std::string> title;
  std::optional<std::string> notes;
  std::optional<std::string> notesFile;
  std::optional<bool> draft;
  std::optional<bool> prerelease;
};

struct ReleaseUploadOptions {
  bool clobber = false;
  bool quiet = false;
};

// No patterns means every file of the release; see matchesAny.
struct ReleaseDownloadOptions {
  std::vector<std::string> patterns;
  std::string dir = ".";
  bool clobber = false;
  bool quiet = false;
};

struct ReleaseDeleteOptions {
  bool yes = false;
  bool cleanupTag = false;
};

void addQuietFlag(cmd::Command& c, bool& quiet) {
  c.flags().boolVar(&quiet, "quiet", 'q', false, "show no progress bar");
}

/// "release TAG not found" for a 404 to a look-up of `tag` (empty: the latest release).
void checkFound(const api::HttpResponse& response, const std::string& tag) {
  // Other statuses pass through untouched, so a caller still has to check the response itself, as
  // fetchRelease does by converting it.
  if (response.status != 404) return;
  throw base::Error(tag.empty() ? "no published release found" : "release " + tag + " not found");
}

// Shared by fetchRelease and releaseViewCall, so that an empty tag means the latest release in
// both.
api::Request releaseRequest(const api::RepoRef& repo, const std::string& tag) {
  return tag.empty() ? api::getLatestRelease(repo) : api::getReleaseByTag(repo, tag);
}

/// The release of `tag`, or the latest one when `tag` is empty.
api::Release fetchRelease(Context& ctx, const std::string& tag) {
  const api::HttpResponse response = ctx.client().send(releaseRequest(ctx.repo(), tag));
  // Comes before the conversion so that a 404 is reported with the tag the user typed.
  checkFound(response, tag);
  return api::Result<api::Release>(response);
}

// The empty string stands for "no tag given", which releaseRequest and checkFound both read as the
// latest release.
std::string argOrLatest(const Args& args) { return args.empty() ? std::string() : args[0]; }

/// "Latest", "Draft", "Pre-release" or empty.
std::string kindOf(const api::Release& r, bool latest) {
  // The order matters: a draft that is also marked as a pre-release is shown as "Draft", and
  // `latest` counts only when neither mark is set.
  if (r.Draft) return "Draft";
  if (r.Prerelease) return "Pre-release";
  return latest ? "Latest" : "";
}

/// When the release was published. A draft is not, whatever time the server gives it (its
/// creation's).
std::optional<base::Timestamp> publishedAt(const api::Release& r) {
  return r.Draft ? std::nullopt : r.PublishedAt;
}

std::string publishedText(const api::Release& r) {
  const auto at = publishedAt(r);
  // Goes through publishedAt, so a draft shows "-" even when the server sent a time for it.
  return at ? base::timeAgo(*at) : "-";
}

// {"a", "b"} gives "a, b"; an empty list gives `none`.
std::string joined(const std::vector<std::string>& items, std::string_view none) {
  if (items.empty()) return std::string(none);
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// ---- list ---------------------------------------------------------------------------------

std::optional<Call> releaseListCall(Context& ctx, const ReleaseListOptions& o, const Args&) {
  // The limit is checked before the client is asked for, so a bad value is refused without a
  // request.
  checkLimit(o.limit);
  api::Client& client = ctx.client();
  // The repository and the options are captured by value, so the function does not depend on this
  // call's locals when a page is asked for later. Mind the order of the numbers: it receives the
  // page first, while listReleases takes the page size first.
  const api::PageRequest pages = [repo = ctx.repo(), o](int64_t page, int64_t perPage) {
    return api::listReleases(repo, perPage, page, o.drafts, o.prereleases);
  };
  return pagedCall(ctx, client, pages, {.limit = o.limit});
}

void renderReleases(Context& ctx, const std::vector<api::Release>& releases, const ReleaseListOptions&,
                    const Args&) {
  if (releases.empty()) {
    ctx.err() << "No releases.\n";
    return;
  }
  base::TabWriter table(ctx.out());
  bool latestSeen = false;
  for (const auto& r : releases) {
    // The first release in the list that is neither a draft nor a pre-release is marked "Latest",
    // and latestSeen keeps the mark from being given twice. This relies on the order in which the
    // releases arrive. For a draft followed by v2 and v1, the kinds are "Draft", "Latest" and an
    // empty cell.
    const bool latest = !latestSeen && !r.Draft && !r.Prerelease;
    latestSeen = latestSeen || latest;
    table << r.TagName << "\t" << r.Name << "\t" << kindOf(r, latest) << "\t" << publishedText(r) << "\n";
  }
  // The rows go through the table writer, which needs all of them to line up the columns, so they
  // are flushed once at the end.
  table.flush();
}

// ---- view ---------------------------------------------------------------------------------

std::optional<Call> releaseViewCall(Context& ctx, const ReleaseViewOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  if (wantsWeb(ctx, o.web)) {
    // The browser needs an address before it can open, so the release is fetched here, which also
    // gives the real tag when none was typed. The page address built from that tag serves as the
    // fallback for the release's own one.
    const api::Release r = fetchRelease(ctx, argOrLatest(args));
    const std::string fallback = ctx.pageURL({"releases", "tag", r.TagName});
    showInBrowser(ctx, webAddressOr(r.HTMLURL, fallback));
    // The page has been handed to the browser, so there is no request left to run and nothing to
    // render.
    return std::nullopt;
  }
  // This request does not go through fetchRelease, so the command's `inspect` step calls
  // checkFound to give a missing release the same message.
  return Call{.request = releaseRequest(ctx.repo(), argOrLatest(args)), .client = &client};
}

/// Line ends as a terminal wants them: the server keeps the "\r\n" of the web form.
std::string plainLines(std::string text) {
  // Removes only a '\r' that stands before a '\n': "a\r\nb" becomes "a\nb", and a lone '\r' stays.
  // After the erase, `at` points to the '\n', so the search goes on from there and does not start
  // again from the beginning.
  for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  return text;
}

void renderRelease(Context& ctx, const api::Release& r, const ReleaseViewOptions&, const Args&) {
  // Whether this release is the latest cannot be told from its record alone, so `false` is passed
  // and a normal release gets no kind.
  const std::string kind = kindOf(r, false);
  std::optional<std::string> published;
  // Stays empty for a draft, since publishedAt gives no time for one.
  if (const auto at = publishedAt(r)) published = base::formatDisplay(*at) + " (" + publishedText(r) + ")";
  // A release without a title is headed by its tag.
  writeFieldTable(ctx.out(), r.Name.empty() ? r.TagName : r.Name,
                  {{"Tag", r.TagName},
                   {"Kind", kind.empty() ? std::nullopt : std::optional(kind)},
                   {"Author", r.Author.Login},
                   {"Published", published},
                   {"Target", r.TargetCommitish}},
                  plainLines(r.Body));
  // The files are left out of the field table and follow the notes, so a release without any says
  // so explicitly.
  if (r.Assets.empty()) {
    ctx.out() << "\nNo files.\n";
    return;
  }
  ctx.out() << "\nFiles:\n";
  base::TabWriter table(ctx.out());
  for (const auto& a : r.Assets) {
    const std::string downloads = std::to_string(a.DownloadCount) + (a.DownloadCount == 1 ? " download" : " downloads");
    table << "  " << a.Name << "\t" << base::formatBytes(static_cast<std::uint64_t>(a.Size)) << "\t" << downloads
          << "\t" << a.BrowserDownloadURL << "\n";
  }
  table.flush();
}

// ---- create and upload --------------------------------------------------------------------

/// What is left when an upload fails after `uploaded` files went up: the text after "; ".
using WhatIsLeft = std::function<std::string(std::size_t uploaded)>;

/// Uploads `files` to `release` one after another, replacing a file of the same name when
/// `clobber` (after the new one is in place, so that a failed upload loses nothing). A failure
/// says what `left` says is left; an interrupt, with `note`, says so too. Returns the server's
/// records of the new files (JSON).
std::vector<std::string> uploadAll(Context& ctx, api::Client& client, const api::Release& release,
                                   const std::vector<UploadFile>& files, bool clobber, bool quiet,
                                   const WhatIsLeft& left, base::InterruptNote* note = nullptr) {
  std::vector<std::string> records;
  for (const auto& file : files) {
    // Set again before each file, because the text depends on how many are up: before the third
    // file it speaks of two. An interrupt during a transfer thus does not count the file that is
    // under way.
    if (note != nullptr) note->set("\nInterrupted: " + left(records.size()) + "\n");
    try {
      // The record is added as soon as the upload returns, so if deleting the old file fails
      // below, the error message already counts the new one as uploaded.
      records.push_back(uploadFile(client, ctx.repo(), release.ID, file, quiet));
      if (clobber) {
        // `release` was fetched before the uploads, so its assets are the old files only. Deleting
        // goes by the old file's ID, which keeps it apart from the new file of the same name.
        for (const auto& old : release.Assets) {
          if (old.Name == file.name) api::checkedBody(client.send(api::deleteReleaseAsset(ctx.repo(), release.ID, old.ID)));
        }
      }
      // Flushed so that the line is out before the next file's bar starts.
      ctx.textOut() << "Uploaded " << fileSummary(file.name, file.form->fileSize()) << "\n" << std::flush;
    } catch (const std::exception& e) {
      // Stops at the first failure: the remaining files are not tried, and the message joins the
      // failed file, the cause and what is left. For the second of three files, `left` is called
      // with 1.
      throw base::Error("uploading " + file.name + ": " + e.what() + "; " + left(records.size()));
    }
  }
  return records;
}

/// "release TAG exists (URL), files uploaded: a, b" after `uploaded` of `files`.
WhatIsLeft releaseExists(const api::Release& release, const std::vector<UploadFile>& files) {
  // Holds references to the release and the files, so both must outlive the returned function. In
  // releaseUpload they are locals that last until uploadAll has returned.
  return [&release, &files](std::size_t uploaded) {
    std::vector<std::string> done;
    // The files are uploaded in the order of the list, so the first `uploaded` entries are the
    // ones that went up.
    for (std::size_t i = 0; i < uploaded; ++i) done.push_back(files[i].name);
    return "release " + release.TagName + " exists (" + release.HTMLURL + "), files uploaded: " + joined(done, "none");
  };
}

/// Refuses a file whose name the release already has, unless `clobber`.
void checkCollisions(const api::Release& release, const std::vector<UploadFile>& files, bool clobber) {
  // With `clobber`, uploadAll deals with the old files instead. Without it, the whole list is
  // compared before the first upload, so a clash on the last file does not leave the earlier ones
  // on the release.
  if (clobber) return;
  for (const auto& file : files) {
    for (const auto& existing : release.Assets) {
      if (existing.Name == file.name) {
        throw base::Error("release " + release.TagName + " already has a file named " + file.name +
                          "; use --clobber to replace it");
      }
    }
  }
}

/// The server's records of the uploaded files, as one array.
Outcome releaseUpload(Context& ctx, const ReleaseUploadOptions& o, const Args& args) {
  // The first argument is the tag, the rest are files; the command's minimum of two arguments
  // guarantees at least one. They are opened before the release is looked up, so an unreadable
  // file or a repeated name fails without a request.
  const std::vector<UploadFile> files = openUploads(Args(args.begin() + 1, args.end()));
  api::Client& client = ctx.client();
  const api::Release release = fetchRelease(ctx, args[0]);
  checkCollisions(release, files, o.clobber);
  return {base::jsonArrayOf(uploadAll(ctx, client, release, files, o.clobber, o.quiet, releaseExists(release, files)))};
}

/// The notes: --notes, --notes-file (standard input for "-"), else typed in the editor when
/// both standard input and output are terminals, else none.
std::string releaseNotes(Context& ctx, const ReleaseCreateOptions& o) {
  // Checked first, so that a contradictory command neither reads standard input nor opens the
  // editor.
  if (o.notes && o.notesFile) throw base::Error("--notes and --notes-file cannot be used together");
  if (o.notes) return *o.notes;
  if (o.notesFile) {
    // Only the exact value "-" means standard input; a file of that name can be given as "./-".
    if (*o.notesFile != "-") return base::readFile(*o.notesFile);
    return std::string(std::istreambuf_iterator<char>(ctx.in()), std::istreambuf_iterator<char>());
  }
  const Terminals terminals = runTerminals();
  // A script or a pipe gets empty notes here and does not hang in an editor that nobody can use.
  // An empty `--notes` has already returned above, so it does not open the editor either.
  if (!terminals.stdinIsTerminal || !terminals.stdoutIsTerminal) return "";
  return resolveBody("", false, "vorl-release-", ctx.in(), terminals);
}

/// How to finish a release kept as a draft after `uploaded` of the files `typed` (as given on
/// the command line) went up: the rest uploaded, then published unless a draft was asked for,
/// or the release deleted.
std::string keptAsDraft(const std::string& tag, const Args& typed, std::size_t uploaded, bool publish) {
  // With the tag v1, files a, b and c, one of them uploaded and publishing wanted, the text is
  // "release v1 is kept as a draft with 1 of 3 files: vorl release upload v1 b c then vorl release
  // edit v1 --draft=false / vorl release delete v1", apart from any quoting the words need.
  std::string text = "release " + tag + " is kept as a draft with " + std::to_string(uploaded) + " of " +
                     std::to_string(typed.size()) + (typed.size() == 1 ? " file: " : " files: ");
  std::string steps;
  if (uploaded < typed.size()) {
    steps = "vorl release upload " + base::shellQuote(tag);
    // Uses the arguments as typed, not the names on the release, because the command has to work
    // when pasted: "build/app#app-linux" must keep its path and its new name. Uploads go in order,
    // so the missing files are those from index `uploaded` on.
    for (std::size_t i = uploaded; i < typed.size(); ++i) steps += " " + base::shellQuote(typed[i]);
  }
  // " then " joins the two commands only when there is an upload before it; with all the files up,
  // publishing stands alone.
  if (publish) steps += std::string(steps.empty() ? "" : " then ") + "vorl release edit " + base::shellQuote(tag) + " --draft=false";
  // Reached when every file is up and the user asked for a draft, so that nothing remains to be
  // done.
  if (steps.empty()) steps = "it is complete";
  return text + steps + " / vorl release delete " + base::shellQuote(tag);
}

/// The new release as it stands: the server's record with the records of its files. With
/// files, it is made a draft first and published once every file is on it, so that a failure
/// or an interrupt half-way leaves no published release without its files.
Outcome releaseCreate(Context& ctx, const ReleaseCreateOptions& o, const Args& args) {
  const Args typed(args.begin() + 1, args.end());
  // Opened before the release is created, so that a file that cannot be read stops the command
  // while the server is still unchanged.
  const std::vector<UploadFile> files = openUploads(typed);
  api::Client& client = ctx.client();
  // True only when there are files to wait for and the user did not ask for a draft. Without files
  // the release is published by the first request, and with `--draft` it is not published at all.
  const bool publishLater = !files.empty() && !o.draft;
  // releaseNotes runs here, after the files are open and before the request. A wrong path is thus
  // reported before the user types notes in the editor, and a failure to read the notes creates no
  // release.
  api::ReleaseDraft draft{args[0], o.title, releaseNotes(ctx, o), o.target, o.draft || publishLater, o.prerelease};
  const api::HttpResponse created = client.send(api::createRelease(ctx.repo(), draft));
  const auto release = api::Result<api::Release>(created);
  // Captures by reference: `release`, `typed` and `publishLater` must stay alive as long as `left`
  // is used, which holds as all of them are locals of this function. It takes the tag from the
  // server's record.
  const WhatIsLeft left = [&](std::size_t uploaded) { return keptAsDraft(release.TagName, typed, uploaded, publishLater); };
  std::optional<base::InterruptNote> note;
  // A release without files is finished by the first request, so it gets no note. With files, the
  // note is set before the uploads start and speaks of none uploaded.
  if (!files.empty()) note.emplace("\nInterrupted: " + left(0) + "\n");
  // Until its files are on it, a release to be published is a draft, and says so.
  ctx.textOut() << "Created release " << release.TagName << (publishLater ? " as a draft" : "") << ": "
                << release.HTMLURL << "\n" << std::flush;
  const std::vector<std::string> records =
      uploadAll(ctx, client, release, files, false, o.quiet, left, note ? &*note : nullptr);
  if (publishLater) {
    // `publishLater` implies that there are files, so `note` holds a value here. All of them are
    // up by now, and the text is left with the publishing step alone.
    note->set("\nInterrupted: " + left(files.size()) + "\n");
    try {
      // Only the draft mark is set; the title, the notes and the pre-release mark keep the values
      // the release was created with.
      api::ReleaseChanges publish;
      publish.draft = false;
      const api::HttpResponse published = client.send(api::editRelease(ctx.repo(), release.ID, publish));
      const auto record = api::Result<api::Release>(published);
      ctx.textOut() << "Published release " << record.TagName << ": " << record.HTMLURL << "\n";
      // The answer to the edit comes after the uploads, so it is returned as the server sent it,
      // without adding the files' records.
      return {published.body};
    } catch (const std::exception& e) {
      // The files are all on the draft at this point, so the message offers the publishing command
      // and not another upload.
      throw base::Error("publishing release " + release.TagName + ": " + e.what() + "; " + left(files.size()));
    }
  }
  // No files were given, so the first answer already describes the whole release.
  if (records.empty()) return {created.body};
  nlohmann::ordered_json record = nlohmann::ordered_json::parse(created.body);
  // A draft with files ends here. The first answer dates from before the uploads, so its "assets"
  // are replaced by the records collected since. The ordered JSON type keeps the server's order of
  // the other keys.
  record["assets"] = nlohmann::ordered_json::parse(base::jsonArrayOf(records));
  return {record.dump()};
}

// ---- edit ---------------------------------------------------------------------------------

std::optional<Call> releaseEditCall(Context& ctx, const ReleaseEditOptions& o, const Args& args) {
  if (o.notes && o.notesFile) throw base::Error("--notes and --notes-file cannot be used together");
  // Tests whether a flag was given, not its value: `--title ""` and `--draft=false` are both
  // changes. This comes before the look-up, so an empty command sends nothing.
  if (!o.title && !o.notes && !o.notesFile && !o.draft && !o.prerelease) {
    throw base::Error("nothing to change: use --title, --notes, --notes-file, --draft or --prerelease");
  }
  api::ReleaseChanges changes{o.title, o.notes, o.draft, o.prerelease};
  // Overwrites the empty `notes` set above; the check for both flags has ruled out that a
  // `--notes` text is lost here. The file is read before the look-up, so a wrong path costs no
  // request.
  if (o.notesFile) {
    changes.notes = *o.notesFile == "-"
                        ? std::string(std::istreambuf_iterator<char>(ctx.in()), std::istreambuf_iterator<char>())
                        : base::readFile(*o.notesFile);
  }
  api::Client& client = ctx.client();
  // The edit request goes by the release's ID while the user gives a tag, so the release has to be
  // looked up first. This also turns an unknown tag into the "not found" message.
  const api::Release release = fetchRelease(ctx, args[0]);
  return Call{.request = api::editRelease(ctx.repo(), release.ID, changes), .client = &client};
}

void reportEdited(Context& ctx, const api::Release& r, const ReleaseEditOptions& o, const Args&) {
  // `r` is the record after the change. "Published" needs both `--draft=false` on the command line
  // and an answer that is no longer a draft; a change of title alone reports "Edited".
  const char* verb = o.draft && !*o.draft && !r.Draft ? "Published" : "Edited";
  ctx.out() << verb << " release " << r.TagName << ": " << r.HTMLURL << "\n";
}

// ---- download -----------------------------------------------------------------------------

bool matchesAny(const std::string& name, const std::vector<std::string>& patterns) {
  // Without this, a command with no `--pattern` would match nothing, since any_of is false for an
  // empty list.
  if (patterns.empty()) return true;
  // One matching pattern is enough. fnmatch returns 0 for a match, and with no flags '*' also
  // matches a leading dot, so "*.sig" takes in a file named ".sig". The pattern has to cover the
  // whole name: "app" does not match "app.zip".
  return std::any_of(patterns.begin(), patterns.end(),
                     [&name](const std::string& p) { return ::fnmatch(p.c_str(), name.c_str(), 0) == 0; });
}

void releaseDownloadRun(Context& ctx, const ReleaseDownloadOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  const api::Release release = fetchRelease(ctx, argOrLatest(args));
  // Told apart from the case below, where files exist but the patterns leave none.
  if (release.Assets.empty()) throw base::Error("release " + release.TagName + " has no files");
  std::vector<api::ReleaseAsset> chosen;
  for (const auto& asset : release.Assets) {
    if (matchesAny(asset.Name, o.patterns)) chosen.push_back(asset);
  }
  // The patterns cannot be empty here, because matchesAny would then have chosen every file; so
  // the empty `none` text is not used.
  if (chosen.empty()) throw base::Error("no file of release " + release.TagName + " matches " + joined(o.patterns, ""));
  // Every name and target is checked before the first byte is written.
  for (const auto& asset : chosen) {
    // The name is checked before it is joined to the directory, since it comes from the server and
    // the next lines look it up on disk. downloadFile checks it again for itself.
    checkLocalName(asset.Name);
    const std::string target = o.dir + "/" + asset.Name;
    std::error_code ignored;
    // symlink_status looks at the link itself, so a link whose target is missing still counts as
    // an existing file and is not replaced without `--clobber`.
    if (!o.clobber && std::filesystem::symlink_status(target, ignored).type() != std::filesystem::file_type::not_found) {
      throw base::Error(target + " already exists; use --clobber to replace it");
    }
  }
  std::error_code made;
  // Comes after the checks, so a refused download leaves no new directory behind. A directory that
  // already exists is not an error: the call returns false and leaves `made` clear.
  std::filesystem::create_directories(o.dir, made);
  if (made) throw base::Error("creating " + o.dir + ": " + made.message());
  std::size_t nameColumn = 0;  // one for the bars of all the files
  // Measured as the names are displayed, not in bytes, over all the chosen files: for names 5 and
  // 12 columns wide it is 12.
  for (const auto& asset : chosen) nameColumn = std::max(nameColumn, progressNameWidth(asset.Name));
  for (const auto& asset : chosen) {
    downloadFile(client, asset, o.dir, o.clobber, o.quiet, nameColumn);
    // Reported file by file and flushed, so if a later download throws, the output shows which
    // files had already arrived.
    ctx.out() << "Downloaded " << fileSummary(asset.Name, static_cast<std::uint64_t>(asset.Size)) << "\n" << std::flush;
  }
}

// ---- delete -------------------------------------------------------------------------------

std::optional<Call> releaseDeleteCall(Context& ctx, const ReleaseDeleteOptions& o, const Args& args) {
  api::Client& client = ctx.client();
  // Fetched before the question, so that an unknown tag fails without asking, and because the
  // delete request needs the ID. The question shows the tag from the server's record.
  const api::Release release = fetchRelease(ctx, args[0]);
  // `--yes` skips the question altogether. Any answer that confirm does not accept gives no
  // request, and the release stays.
  if (!o.yes && !confirm(ctx, "Delete release " + release.TagName + "? [y/N] ")) return std::nullopt;
  return Call{.request = api::deleteRelease(ctx.repo(), release.ID), .client = &client};
}

void deleteTagAfter(Context& ctx, const api::HttpResponse&, const ReleaseDeleteOptions& o, const Args& args) {
  // Deleting a release leaves its tag alone unless `--cleanup-tag` was given.
  if (!o.cleanupTag) return;
  api::Client& client = ctx.client();
  try {
    api::checkedBody(client.send(api::deleteTag(ctx.repo(), args[0])));
  } catch (const std::exception& e) {
    // The error is reworded because the release is already gone by now: the bare cause could read
    // as if nothing had been deleted, and running the command again would fail at the look-up.
    throw base::Error("release " + args[0] + " deleted, but not its tag: " + e.what());
  }
}

void reportDeleted(Context& ctx, const api::HttpResponse&, const ReleaseDeleteOptions& o, const Args& args) {
  ctx.out() << "Deleted release " << args[0] << "\n";
  // Has no check of its own; a tag that could not be deleted makes deleteTagAfter throw.
  if (o.cleanupTag) ctx.out() << "Deleted tag " << args[0] << "\n";
}

}  // namespace

// The commands differ in how they run. List, view, edit and delete return one request as a Call
// and have a `render` for its answer; create and upload need several requests, so they `produce`
// an Outcome that carries the JSON; download writes files in a `run` and offers no JSON. A
// function given here must fit the options type and the answer type named in its CommandDecl.
CommandTable releaseCommands() {
  // Shared by view, download and delete. Upload passes `true` instead, as file arguments follow
  // its tag.
  const Completer tags = [](const Session& s) { return completeReleaseTags(s, false); };
  return {
      group("", "release", "Manage releases and their files"),
      command("release", CommandDecl<ReleaseListOptions, std::vector<api::Release>>{
                             .use = "list",
                             .shortText = "List releases",
                             .json = JsonRule::ServerAnswer,
                             .args = cmd::Args::none(),
                             .flags =
                                 [](cmd::Command& c, ReleaseListOptions& o) {
                                   // The default here has to agree with the one in
                                   // ReleaseListOptions.
                                   defineLimitFlag(c, o.limit, 30, "max number of releases");
                                   c.flags().boolVar(&o.drafts, "drafts", 0, false, "only drafts");
                                   c.flags().boolVar(&o.prereleases, "prereleases", 0, false, "only pre-releases");
                                 },
                             .call = releaseListCall,
                             .render = renderReleases,
                             .notFound = repositoryNotFound(),
                         }),
      command("release", CommandDecl<ReleaseViewOptions, api::Release>{
                             .use = "view [tag]",
                             .shortText = "Show a release and its files (default: the latest)",
                             .json = JsonRule::ServerAnswer,
                             .args = cmd::Args::atMost(1),
                             .complete = tags,
                             .flags =
                                 [](cmd::Command& c, ReleaseViewOptions& o) {
                                   defineWebFlag(c, o.web);
                                 },
                             .call = releaseViewCall,
                             .inspect = [](const api::HttpResponse& r, const Args& args) { checkFound(r, argOrLatest(args)); },
                             .render = renderRelease,
                         }),
      command("release", CommandDecl<ReleaseCreateOptions>{
                             .use = "create <tag> [file...]",
                             .shortText = "Create a release and upload files to it",
                             .json = JsonRule::ServerAnswer,
                             .args = cmd::Args::atLeast(1),
                             .complete = [](const Session&) -> cmd::CompletionFunc {
                               return [](cmd::Command&, const Args& args, const std::string&) {
                                 // The tag of a new release cannot be completed from existing
                                 // ones, so the first argument offers nothing, not even file
                                 // names. Once a tag is there, the shell's default takes over and
                                 // completes the files.
                                 return cmd::Completion{{}, args.empty() ? cmd::DirectiveNoFileComp : cmd::DirectiveDefault};
                               };
                             },
                             .flags =
                                 [](cmd::Command& c, ReleaseCreateOptions& o) {
                                   c.flags().stringVar(&o.title, "title", 't', "", "release title `text`");
                                   // Stored as an optional, so that releaseNotes can see whether
                                   // the flag was given.
                                   c.flags().optionalStringVar(&o.notes, "notes", 'n', "release notes `text`");
                                   c.flags().optionalStringVar(&o.notesFile, "notes-file", 'F',
                                                               "read the notes from a `file` (\"-\": standard input)");
                                   c.flags().boolVar(&o.draft, "draft", 'd', false, "save as a draft");
                                   // The short form 'p' means a pre-release here and in edit, but
                                   // a pattern in download.
                                   c.flags().boolVar(&o.prerelease, "prerelease", 'p', false, "mark as a pre-release");
                                   c.flags().stringVar(&o.target, "target", 0, "",
                                                       "the `ref` the tag is made from: a branch or commit (default: the default branch)");
                                   addQuietFlag(c, o.quiet);
                                 },
                             .produce = releaseCreate,
                         }),
      command("release", CommandDecl<ReleaseEditOptions, api::Release>{
                             .use = "edit <tag>",
                             .shortText = "Change a release's title, notes, draft or pre-release mark",
                             .json = JsonRule::ServerAnswer,
                             .args = cmd::Args::exactly(1),
                             .complete = [](const Session& s) { return firstArgOnly(completeReleaseTags(s, false)); },
                             .flags =
                                 [](cmd::Command& c, ReleaseEditOptions& o) {
                                   c.flags().optionalStringVar(&o.title, "title", 't', "new title `text`");
                                   c.flags().optionalStringVar(&o.notes, "notes", 'n', "new notes `text`");
                                   c.flags().optionalStringVar(&o.notesFile, "notes-file", 'F',
                                                               "read the new notes from a `file` (\"-\": standard input)");
                                   // Three states: absent leaves the mark alone, `--draft` sets
                                   // it, and `--draft=false` removes it. The last is the form that
                                   // keptAsDraft prints for publishing.
                                   c.flags().optionalBoolVar(&o.draft, "draft", 'd',
                                                             "make it a draft (--draft=false publishes it)");
                                   c.flags().optionalBoolVar(&o.prerelease, "prerelease", 'p',
                                                             "mark it as a pre-release (--prerelease=false: not)");
                                 },
                             .call = releaseEditCall,
                             .render = reportEdited,
                         }),
      command("release", CommandDecl<ReleaseUploadOptions>{
                             .use = "upload <tag> <file>...",
                             .shortText = "Upload files to a release",
                             .json = JsonRule::ServerAnswer,
                             .args = cmd::Args::atLeast(2),
                             .complete = [](const Session& s) { return completeReleaseTags(s, true); },
                             .flags =
                                 [](cmd::Command& c, ReleaseUploadOptions& o) {
                                   // Also turns off checkCollisions, which would otherwise refuse
                                   // a name the release already has.
                                   c.flags().boolVar(&o.clobber, "clobber", 0, false, "replace files of the same name");
                                   addQuietFlag(c, o.quiet);
                                 },
                             .produce = releaseUpload,
                         }),
      command("release", CommandDecl<ReleaseDownloadOptions>{
                             .use = "download [tag]",
                             .shortText = "Download the files of a release (default: the latest)",
                             .json = JsonRule::None,
                             .args = cmd::Args::atMost(1),
                             .complete = tags,
                             .flags =
                                 [](cmd::Command& c, ReleaseDownloadOptions& o) {
                                   // Repeated patterns widen the choice: a file is taken when one
                                   // of them matches.
                                   c.flags().stringArrayVar(&o.patterns, "pattern", 'p',
                                                            "only files whose name matches this `glob` (repeatable)");
                                   // Created with its parents when it does not exist; see
                                   // releaseDownloadRun.
                                   c.flags().stringVar(&o.dir, "dir", 'D', ".", "`dir`ectory to write the files to");
                                   c.flags().boolVar(&o.clobber, "clobber", 0, false, "replace existing files");
                                   addQuietFlag(c, o.quiet);
                                 },
                             .flagCompletion = {{"pattern", completeReleaseFiles}},
                             .run = releaseDownloadRun,
                         }),
      command("release", CommandDecl<ReleaseDeleteOptions, api::HttpResponse>{
                             .use = "delete <tag>",
                             .shortText = "Delete a release",
                             .json = JsonRule::None,
                             .args = cmd::Args::exactly(1),
                             .complete = tags,
                             .flags =
                                 [](cmd::Command& c, ReleaseDeleteOptions& o) {
                                   defineYesFlag(c, o.yes);
                                   // Read in two places, deleteTagAfter for the deletion and
                                   // reportDeleted for the message.
                                   c.flags().boolVar(&o.cleanupTag, "cleanup-tag", 0, false, "delete the git tag too");
                                 },
                             .call = releaseDeleteCall,
                             .act = deleteTagAfter,
                             .render = reportDeleted,
                         }),
  };
}

}  // namespace vorl::cli
