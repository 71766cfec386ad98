/*
 * Moves release files between the disk and the server, with a bar that follows the bytes.
 * openUploads settles paths and names before a request is made; uploadFile and downloadFile then
 * each run one client stream inside withBar, with progressOf feeding the bar from the client's
 * counts. A download goes to a pending file, which is committed under its final name after the
 * answer and the size have been checked. The bar is null when terminalProgress gives none, and
 * both helpers accept that.
 */
#include "cli/release/files.h"

#include <algorithm>
#include <functional>
#include <set>

#include "base/byte_size.h"
#include "base/error.h"
#include "base/quote.h"
#include "base/tempfile.h"
#include "cli/progress/progress.h"

namespace vorl::cli {
namespace {

/// Runs `transfer`, ending the bar's line whichever way it leaves; after a transfer that went
/// through, the bar shows `moved()` bytes.
template <typename Transfer, typename Moved>
api::HttpResponse withBar(ProgressBar* bar, Transfer transfer, Moved moved) {
  try {
    api::HttpResponse response = transfer();
    if (bar != nullptr) {
      bar->update(moved());
      bar->finish();
    }
    return response;
  } catch (...) {
    if (bar != nullptr) bar->finish();
    throw;
  }
}

/// The client's progress callback driving `bar` with the bytes moved one way; a request body's
/// part headers count as file bytes, so the count stops at the file's size `total`.
std::function<void(const api::TransferProgress&)> progressOf(ProgressBar* bar, bool sending, std::uint64_t total) {
  if (bar == nullptr) return nullptr;
  return [bar, sending, total](const api::TransferProgress& p) {
    // For a 1000-byte file sent in a 1200-byte body, the count stops at 1000 while the last 200
    // bytes go out.
    bar->update(std::min(sending ? p.sent : p.received, total));
  };
}

}  // namespace

std::vector<UploadFile> openUploads(const std::vector<std::string>& args) {
  std::vector<UploadFile> files;
  std::set<std::string> names;
  for (const std::string& arg : args) {
    // The last '#' splits, so "a#b#c" is the path "a#b" with the name "c". A path that itself
    // contains '#' therefore needs a "#NAME" after it.
    const auto hash = arg.rfind('#');
    const std::string path = hash == std::string::npos ? arg : arg.substr(0, hash);
    const std::string name = hash == std::string::npos ? base::baseName(path) : arg.substr(hash + 1);
    if (name.empty() || path.empty()) throw base::Error("invalid file " + base::quote(arg) + ": expected PATH or PATH#NAME");
    // Names are compared, not paths: "x/app" and "y/app" clash unless one of them is renamed with
    // "#NAME".
    if (!names.insert(name).second) throw base::Error("two files named " + base::quote(name));
    files.push_back({name, std::make_unique<api::FileForm>(path, "attachment", name)});
  }
  return files;
}

std::string uploadFile(api::Client& client, const api::RepoRef& repo, int64_t releaseID, const UploadFile& file, bool quiet) {
  const std::unique_ptr<ProgressBar> bar = terminalProgress(file.name, file.form->fileSize(), quiet);
  const api::Request request = api::uploadReleaseAsset(repo, releaseID, file.name);
  const std::uint64_t size = file.form->fileSize();
  const api::HttpResponse response = withBar(
      bar.get(),
      [&] {
        return client.stream(request.method, request.path, {{"Content-Type", file.form->contentType()}},
                             {file.form->source(), nullptr, progressOf(bar.get(), true, size)});
      },
      [size] { return size; });
  // The converted record is dropped: the call is here for its check, and the caller gets the body
  // as the server sent it.
  api::Result<api::ReleaseAsset>(response);
  return response.body;
}

void checkLocalName(std::string_view name) {
  const bool controls = std::any_of(name.begin(), name.end(), [](char c) {
    // Without the cast, the bytes of a UTF-8 name would be negative where char is signed, and
    // would count as control characters.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos ||
      controls) {
    throw base::Error("refusing file name " + base::quote(name) + " from the server: not a plain file name");
  }
}

std::string downloadFile(api::Client& client, const api::ReleaseAsset& asset, const std::string& dir,
                         bool clobber, bool quiet) {
  // The name comes from the server and becomes part of a path below, so it is checked before the
  // pending file is made.
  checkLocalName(asset.Name);
  const std::string target = dir + "/" + asset.Name;
  base::PendingFile pending(dir, asset.Name);
  const std::unique_ptr<ProgressBar> bar = terminalProgress(asset.Name, static_cast<std::uint64_t>(asset.Size), quiet);
  const auto announced = static_cast<std::uint64_t>(asset.Size);
  const api::HttpResponse response = withBar(
      bar.get(),
      [&] {
        return client.stream("GET", asset.BrowserDownloadURL, {{"Accept", "*/*"}},
                             {std::nullopt, [&pending](std::string_view bytes) { pending.write(bytes); },
                              progressOf(bar.get(), false, announced)});
      },
      [&pending] { return pending.size(); });
  api::checkedBody(response);
  // A transfer can end without an error and still be short. The comparison stands before commit(),
  // so such a file does not take the target's name or replace an existing one.
  if (pending.size() != static_cast<std::uint64_t>(asset.Size)) {
    throw base::Error("size mismatch: " + asset.Name + ": got " + std::to_string(pending.size()) +
                      " bytes, the server announced " + std::to_string(asset.Size));
  }
  pending.commit(target, clobber);
  return target;
}

std::string fileSummary(std::string_view name, std::uint64_t size) {
  return std::string(name) + " (" + base::formatBytes(size) + ")";
}

}  // namespace vorl::cli
