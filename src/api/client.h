#pragma once
// The request core: one client per command run that sends requests, follows redirects itself,
// and turns answers into bytes, records or readable errors.
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "api/repo.h"
#include "api/transport.h"
#include "api/types.h"
#include "base/error.h"

namespace vorl::api {

/// One request to the API: method, path below the base address (query included), JSON body.
struct Request {
  std::string method;
  std::string path;
  std::optional<nlohmann::json> body;
};

/// The streamed parts of an exchange (see HttpRequest): a body read while it is sent, where a
/// 2xx answer's body goes, and who is told of the progress.
struct Streaming {
  std::optional<BodySource> source;
  BodySink sink;
  std::function<void(const TransferProgress&)> progress;
};

/// The forge's API at one base address, with the token and the repository of the command.
class Client {
 public:
  /// API base address without a trailing slash, normally "https://" + host + "/api/v1".
  std::string BaseURL;
  /// API token; empty means requests carry no Authorization header.
  std::string Token;
  /// Owner of the current repository.
  std::string Owner;
  /// Name of the current repository.
  std::string Repo;
  /// Git remote the repository was detected from (for messages only).
  std::string Remote;
  /// Writes "debug: METHOD URL" for every request attempt.
  bool Debug = false;
  /// Host whose stored credential supplied the token; empty when it is BaseURL's host.
  std::string CredentialHost;
  /// Where debug lines go.
  std::ostream* DebugOut = &std::cerr;

  /// A client sending through `transport`.
  Client(std::string baseURL, std::string token, std::string owner, std::string repo,
         std::unique_ptr<Transport> transport);

  /// Limits every later request as a whole; used with short limits by completion.
  void SetTimeout(std::chrono::milliseconds limit);

  /// Sends `method` to BaseURL + "/" + `path` with `body` as JSON, following up to nine
  /// redirects; any non-3xx answer is returned whatever its status.
  HttpResponse Do(const std::string& method, const std::string& path,
                  const std::optional<nlohmann::json>& body = std::nullopt);

  /// As Do, with `body` sent as it is and `headers` added, each replacing a default header
  /// (Content-Type, Accept) of the same name; the token's header is always the client's own.
  HttpResponse Exchange(const std::string& method, const std::string& path, const HeaderList& headers,
                        const std::optional<std::string>& body);

  /// As Exchange, with the parts in `streaming` streamed. `target` is a path below BaseURL or
  /// an absolute http(s) address the server gave (a file's download address), which gets the
  /// token only on the terms of a redirect: https (or this machine), and BaseURL's host or
  /// the credential's.
  HttpResponse Stream(const std::string& method, const std::string& target, const HeaderList& headers,
                      const Streaming& streaming);

  /// Do(request.method, request.path, request.body).
  HttpResponse Send(const Request& request);

  /// "repos/OWNER/REPO" followed by `rest`, the owner and name inserted as they are.
  std::string repoPath(std::string_view rest) const;

  /// Sets (a date or RFC 3339 time) or clears (empty or "none") the deadline of issue `number`.
  void SetDeadline(const std::string& number, const std::string& date);
  /// Deletes issue `number`.
  void DeleteIssue(const std::string& number);

  /// The repository's labels (first 50).
  std::vector<Label> FetchLabels();
  /// Creates a label; an empty description is left out.
  Label CreateLabel(const std::string& name, const std::string& color, const std::string& description);
  /// Changes the members of label `id` given in `fields`.
  Label UpdateLabel(int64_t id, const nlohmann::json& fields);
  /// Deletes label `id`.
  void DeleteLabel(int64_t id);

  /// The repository's milestones in `state` ("open", "closed", "all"; first 50).
  std::vector<Milestone> FetchMilestones(const std::string& state);
  /// Milestone `id`.
  Milestone FetchMilestone(int64_t id);
  /// Creates a milestone from `fields`.
  Milestone CreateMilestone(const nlohmann::json& fields);
  /// Changes the members of milestone `id` given in `fields`.
  Milestone UpdateMilestone(int64_t id, const nlohmann::json& fields);
  /// Deletes milestone `id`.
  void DeleteMilestone(int64_t id);

  /// The repository's issues (not pull requests) in `state` (first 50).
  std::vector<Issue> FetchIssues(const std::string& state);
  /// The repository's issues with "type=issues&limit=50" plus `filters` (which may replace them).
  std::vector<Issue> FetchIssuesWithFilters(const IssueFilters& filters);
  /// Issues across every repository the token sees, matching `query`.
  IssueSearch SearchIssues(const std::map<std::string, std::string>& query);
  /// Page `page` of the repositories the token sees, `limit` to a page.
  RepoSearch SearchRepos(int64_t page, int64_t limit);

  /// The repository's pull requests in `state` (first 50).
  std::vector<PullRequest> FetchPRs(const std::string& state);
  /// Users who can be assigned to the repository's issues (the endpoint takes no paging: all).
  std::vector<User> FetchAssignees();

 private:
  /// Sends `first` (its url absolute) and follows redirects: the token goes with the first
  /// attempt when `tokenFirst`, with a redirect on the terms of tokenMayFollow for `tokenHost`.
  HttpResponse follow(HttpRequest first, bool tokenFirst, const std::string& tokenHost);

  std::unique_ptr<Transport> hc_;
  // Requests may be sent from several threads at once; their debug lines stay whole.
  std::unique_ptr<std::mutex> debugLock_ = std::make_unique<std::mutex>();
};

/// A client over libcurl with those four fields set, Remote empty and Debug off.
Client New(std::string baseURL, std::string token, std::string owner, std::string repo);

/// The body of a 2xx answer; any other status becomes an error carrying the server's message.
std::string readBody(const HttpResponse& response);

/// The exported form of readBody, for callers that need only success or the raw bytes.
std::string RawResult(const HttpResponse& response);

/// The answer decoded as T; an empty body gives T{}.
template <typename T>
T Result(const HttpResponse& response) {
  std::string body = readBody(response);
  if (body.empty()) return T{};
  try {
    return decodeJSON<T>(body);
  } catch (const std::exception& e) {
    throw base::wrap("unmarshaling response", e);
  }
}

}  // namespace vorl::api
