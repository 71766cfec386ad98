// `vorl api`: any endpoint of the REST API with the credentials vorl already finds.
#include <cctype>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "api/json_body.h"
#include "api/paging.h"
#include "api/passthrough.h"
#include "base/error.h"
#include "base/file.h"
#include "base/integer.h"
#include "base/json_indent.h"
#include "base/json_tape.h"
#include "base/quote.h"
#include "base/utf8.h"
#include "cli/api/fields.h"
#include "cli/core/client_setup.h"
#include "cli/completion/completion.h"
#include "cli/core/instance.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"

namespace vorl::cli {
namespace {

constexpr const char* kApiHelp =
    "Sends a request to any endpoint of the Forgejo REST API and prints the answer.\n"
    "\n"
    "The endpoint is a path below /api/v1; {owner} and {repo} in it are replaced by the current\n"
    "repository's. Fields given with -f (text) or -F (typed: true, false, null, integers,\n"
    "@file, @- for standard input) make a JSON object body, or the query of a GET request.\n"
    "A JSON answer is printed indented, or filtered with --jq.";

struct ApiOptions {
  std::optional<std::string> method;
  std::vector<std::string> rawFields;
  std::vector<std::string> fields;
  std::vector<std::string> headers;
  std::optional<std::string> input;
  bool include = false;
  bool paginate = false;
};

using Fields = std::vector<std::pair<std::string, nlohmann::json>>;

/// Reads "@" sources and --input, standard input at most once.
class Sources {
 public:
  explicit Sources(Context& ctx) : ctx_(ctx) {}
  std::string read(const std::string& source) {
    if (source != "-") return base::readFile(source);
    if (stdinUsed_) throw base::Error("standard input can be read only once");
    stdinUsed_ = true;
    return std::string(std::istreambuf_iterator<char>(ctx_.in()), std::istreambuf_iterator<char>());
  }

 private:
  Context& ctx_;
  bool stdinUsed_ = false;
};

/// -H values as header fields; the token's header is never the user's to set.
api::HeaderList parseHeaders(const std::vector<std::string>& values) {
  api::HeaderList headers;
  for (const auto& value : values) {
    const auto colon = value.find(':');
    const std::string name = colon == std::string::npos ? "" : base::trimSpace(value.substr(0, colon));
    if (name.empty() || name.find_first_of(" \t") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos) {
      throw base::Error("invalid header " + base::quote(value) + ": want \"Name: value\"");
    }
    if (base::toLowerUnicode(name) == "authorization") {
      throw base::Error("refusing -H Authorization: vorl sends the token it finds for the host");
    }
    headers.emplace_back(name, base::trimSpace(value.substr(colon + 1)));
  }
  return headers;
}

Fields parseFields(const ApiOptions& o, Sources& sources) {
  Fields fields;
  for (const auto& arg : o.rawFields) {
    auto [key, value] = splitField(arg);
    fields.emplace_back(key, value);
  }
  for (const auto& arg : o.fields) {
    auto [key, value] = splitField(arg);
    fields.emplace_back(key, typedFieldValue(value, [&](const std::string& s) { return sources.read(s); }));
  }
  return fields;
}

/// The status line and header fields of an answer, then a blank line.
void writeHead(Context& ctx, const api::HttpResponse& response) {
  // The status line as it came: the protocol the transport used, the code and the reason
  // phrase when the server sent one (HTTP/2 has none).
  ctx.out() << (response.protocol.empty() ? "HTTP" : response.protocol) << " " << response.status;
  if (!response.reason.empty()) ctx.out() << " " << response.reason;
  ctx.out() << '\n';
  for (const auto& [name, value] : response.headers) ctx.out() << name << ": " << value << '\n';
  ctx.out() << '\n';
}

/// A JSON body as --json prints it, any other body as received.
void writeBody(Context& ctx, const std::string& body) {
  if (body.empty()) return;
  // A filter reports a body that is not JSON as its error.
  if (ctx.filtering() || base::JsonTape::index(body)) {
    ctx.writeJSON(body);
    return;
  }
  ctx.out() << body;
}

/// Prints the answer; a status of 400 or more prints its body and fails with the status error.
void show(Context& ctx, const ApiOptions& o, const api::HttpResponse& response) {
  if (o.include) writeHead(ctx, response);
  writeBody(ctx, response.body);
  if (response.status >= 400 || response.bodyError) api::checkedBody(response);
}

/// Every page of a listing as one array (the one pager, api/paging.h). The items are written as
/// each page arrives, so a long listing is never held whole; with --include (each page's heads
/// come first) or a filter (it reads the whole array) they are merged first.
void paginate(Context& ctx, const ApiOptions& o, api::Client& client, const std::string& path,
              const api::HeaderList& headers) {
  const auto send = [&](int64_t page, int64_t) { return client.exchange("GET", api::pagePath(path, page), headers, std::nullopt); };
  const int64_t perPage = api::pageLimit(path).value_or(0);
  if (o.include || ctx.filtering()) {
    const api::HttpResponse merged = api::readPages(
        send, api::kAllItems, perPage, [&](const api::HttpResponse& page) {
          if (o.include) writeHead(ctx, page);
        },
        "--paginate");
    if (merged.status >= 400 || merged.bodyError) return show(ctx, o, merged);
    return ctx.writeJSON(merged.body);
  }
  base::IndentedArrayWriter writer(ctx.rawOut());
  bool written = false;
  const api::ItemSink sink{[&](std::string_view item) { writer.add(item); },
                           [&] {
                             writer.flush();  // a page's items go out once the page is read
                             written = true;
                           }};
  const api::HttpResponse last = api::readPages(send, api::kAllItems, perPage, {}, "--paginate", "", sink);
  if (last.status >= 400 || last.bodyError) {
    if (!written) return show(ctx, o, last);
    api::checkedBody(last);  // fails: the array written so far stays cut short
  }
  writer.finish();
}

void apiRun(Context& ctx, const ApiOptions& o, const Args& args) {
  const std::string& endpoint = args[0];
  const api::HeaderList headers = parseHeaders(o.headers);
  Sources sources(ctx);
  const Fields fields = parseFields(o, sources);
  std::string method = o.method.value_or(fields.empty() && !o.input ? "GET" : "POST");
  for (char& c : method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (method.empty()) throw base::Error("empty --method");
  if (o.paginate && method != "GET") throw base::Error("--paginate works with GET requests only");

  // The repository's client when there is one; otherwise (or with --instance) the instance's.
  api::Client* client = nullptr;
  if (!instanceGiven(ctx.command())) {
    try {
      client = &ctx.client();
    } catch (const std::exception&) {
      if (api::usesRepository(endpoint)) throw;
    }
  }
  std::string owner, repo;
  if (client == nullptr) {
    if (api::usesRepository(endpoint)) {
      owner = ctx.repo().owner;
      repo = ctx.repo().name;
    }
    client = &ctx.instanceClient();
  } else {
    owner = ctx.repo().owner;
    repo = ctx.repo().name;
  }

  std::string path = api::endpointPath(endpoint, owner, repo);
  std::optional<std::string> body;
  if (o.input) {
    body = sources.read(*o.input);
    path = api::withQuery(path, fieldQuery(fields));
  } else if (method == "GET" || method == "HEAD") {
    path = api::withQuery(path, fieldQuery(fields));
  } else if (!fields.empty()) {
    body = api::encodeJSONBody(fieldObject(fields));
  }
  if (o.paginate) return paginate(ctx, o, *client, path, headers);
  show(ctx, o, client->exchange(method, path, headers, body));
}

}  // namespace

CommandTable apiCommands() {
  return {command("", CommandDecl<ApiOptions>{
                          .use = "api <endpoint>",
                          .shortText = "Make a request to any endpoint of the API",
                          .json = JsonRule::Always,
                          .scope = Scope::RepositoryOrInstance,
                          .args = cmd::Args::exactly(1),
                          .flags =
                              [](cmd::Command& c, ApiOptions& o) {
                                auto& f = c.flags();
                                f.optionalStringVar(&o.method, "method", 'X',
                                                    "HTTP `method` (default GET, or POST with fields or --input)");
                                f.stringArrayVar(&o.rawFields, "raw-field", 'f', "add a string field `key=value`");
                                f.stringArrayVar(&o.fields, "field", 'F',
                                                 "add a typed field `key=value` (true, false, null, integers, @file, @-)");
                                f.stringArrayVar(&o.headers, "header", 'H', "add a request `header` \"Name: value\"");
                                f.optionalStringVar(&o.input, "input", 0, "send the body from a `file` (- for standard input)");
                                f.boolVar(&o.include, "include", 'i', false,
                                          "print the status line and headers before the body");
                                f.boolVar(&o.paginate, "paginate", 0, false,
                                          "follow the pages of a listing and print one merged array");
                              },
                          .run = apiRun,
                          .longText = kApiHelp,
                      })};
}

}  // namespace vorl::cli
