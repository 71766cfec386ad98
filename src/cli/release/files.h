#pragma once
// Moving release files: uploads streamed from disk and downloads streamed to a pending file,
// each with its progress bar on a terminal.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "api/releases.h"
#include "api/repo_ref.h"
#include "api/upload_form.h"

namespace vorl::cli {

/// A file named on the command line for upload, opened (so that a file that cannot be read is
/// refused before anything is sent) and named as it will be on the release.
struct UploadFile {
  std::string name;  ///< the part after '#' in "PATH#NAME", else the base name of PATH
  std::unique_ptr<api::FileForm> form;
};

/// Opens every "PATH" or "PATH#NAME" of `args`; throws for a file that cannot be read, an
/// empty name, or two files of the same name.
std::vector<UploadFile> openUploads(const std::vector<std::string>& args);

/// POSTs `file` to release `releaseID` as multipart/form-data, streamed from disk; the server's
/// record of the new file as it sent it (checked to be one).
std::string uploadFile(api::Client& client, const api::RepoRef& repo, int64_t releaseID, const UploadFile& file, bool quiet);

/// Throws `refusing file name "..." from the server` when `name` could leave a directory or
/// disturb a terminal: empty, ".", "..", a '/' or '\', a control character.
void checkLocalName(std::string_view name);

/// Downloads `asset` into `dir`, streamed into a pending file beside the target that takes the
/// file's name only when complete and of the size the server announced; an existing file is
/// replaced only when `clobber`. Returns the path written.
std::string downloadFile(api::Client& client, const api::ReleaseAsset& asset, const std::string& dir,
                         bool clobber, bool quiet);

/// "NAME (SIZE)", as the command lines after a transfer name a file.
std::string fileSummary(std::string_view name, std::uint64_t size);

}  // namespace vorl::cli
