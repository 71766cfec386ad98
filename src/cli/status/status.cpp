// `status`: what needs the user on the current forge, on one instance, or with --global on
// every registered instance at once.
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/curl_transport.h"
#include "base/error.h"
#include "base/json_indent.h"
#include "base/url.h"
#include "cli/core/client_setup.h"
#include "cli/core/instance.h"
#include "cli/core/families.h"
#include "cli/core/runner.h"
#include "cli/status/status_fetch.h"
#include "cli/status/status_view.h"

namespace vorl::cli {
namespace {

constexpr const char* kLongHelp =
    "Show what needs you on a forge: the open issues and pull requests assigned to\n"
    "you, the pull requests that wait for your review, where you were mentioned, your\n"
    "own open pull requests, and how many notifications are unread.\n"
    "\n"
    "The forge is the current repository's (else vorl.default), the instance of\n"
    "--instance, or with --global every instance registered with `vorl login`, asked\n"
    "at once. Nothing is sent without a token: the server would ignore the filters\n"
    "and answer with every public issue.";

struct StatusOptions {
  bool global = false;
  std::optional<std::string> instance;
  int64_t limit = 10;
};

/// One instance the screen shows, and what became of it.
struct Target {
  std::string aliases;  ///< the registered aliases naming it, ", "-joined; empty when it has none
  Instance instance;
  std::string instanceFlag;  ///< how the full-list commands name it
  std::unique_ptr<api::Client> client;
  StatusResult result;
  std::string error;  ///< the instance could not be asked at all

  /// Host, port and path of its address: its member in --json.
  std::string key() const {
    const std::string& url = instance.url;
    const auto scheme = url.find("://");
    return scheme == std::string::npos ? url : url.substr(scheme + 3);
  }
  std::string heading() const { return aliases.empty() ? key() : aliases + " (" + key() + ")"; }
  /// The first thing that went wrong, or empty.
  std::string firstFailure() const { return error.empty() ? result.firstFailure() : error; }
};

/// Every registered instance, one target per address (aliases of the same one share it).
std::vector<Target> registeredTargets(Context& ctx) {
  const auto registered = registeredInstances(ctx.dir());
  if (registered.empty()) {
    throw base::Error("--global: no registered instances; register one with `vorl login <url>`");
  }
  std::vector<Target> targets;
  for (const auto& [alias, stored] : registered) {
    Target target;
    target.aliases = alias;
    target.instanceFlag = " --instance " + alias;
    try {
      target.instance = storedInstance(alias, stored, "registered instance");
    } catch (const std::exception& e) {
      target.instance.url = base::withoutUserinfo(stored);  // it may hold a password
      target.error = e.what();
    }
    bool merged = false;
    for (auto& known : targets) {
      if (target.error.empty() && known.error.empty() && known.instance.url == target.instance.url) {
        known.aliases += ", " + alias;
        merged = true;
      }
    }
    if (!merged) targets.push_back(std::move(target));
  }
  return targets;
}

/// The instance of the current repository, vorl.default or --instance.
Target chosenTarget(Context& ctx, const StatusOptions& o) {
  Target target;
  target.instance = ctx.instance(o.instance.value_or(""));
  target.aliases = target.instance.alias;
  if (o.instance) target.instanceFlag = " --instance " + *o.instance;
  return target;
}

/// The --json document: for each instance read, its sections' items as the server wrote them
/// and its unread count. Each answer is let go once copied, so that the document is the one
/// copy of them.
std::string statusDocument(std::vector<Target>& targets) {
  const auto& sections = statusSections();
  std::size_t size = 2;
  for (const auto& target : targets) {
    for (const auto& section : target.result.sections) size += section.answer.size() + 64;
  }
  std::string document;
  document.reserve(size);
  document += '{';
  for (auto& target : targets) {
    if (!target.firstFailure().empty()) continue;
    if (document.size() > 1) document += ',';
    base::appendJsonString(document, target.key());
    document += ":{";
    for (std::size_t i = 0; i < sections.size(); ++i) {
      SectionResult& section = target.result.sections[i];
      base::appendJsonString(document, sections[i].key);
      document += ":[";
      for (std::size_t item = 0; item < section.records.size(); ++item) {
        if (item > 0) document += ',';
        document += section.record(item);
      }
      document += "],";
      std::string().swap(section.answer);
      section.records.clear();
    }
    document += "\"unread_notifications\":" + std::to_string(target.result.unread) + "}";
  }
  document += '}';
  return document;
}

Outcome statusOutcome(Context& ctx, const StatusOptions& o, const Args&) {
  if (o.limit < 1 || o.limit > 50) throw base::Error("limit must be between 1 and 50");
  if (o.global && o.instance) throw base::Error("--instance cannot be used with --global");
  // libcurl loads while git tells the instances and their tokens.
  const auto loading = api::loadCurlInBackground();
  std::vector<Target> targets;
  if (o.global) {
    targets = registeredTargets(ctx);
  } else {
    targets.push_back(chosenTarget(ctx, o));
  }
  // Under --global a token goes only to the host it is stored for.
  const TokenTerms terms{"status", o.global};
  for (auto& target : targets) {
    if (!target.error.empty()) continue;
    try {
      target.client = std::make_unique<api::Client>(newInstanceClient(ctx, target.instance, terms));
    } catch (const std::exception& e) {
      if (!o.global) throw;
      target.error = e.what();
    }
  }
  {
    std::vector<std::jthread> asking;
    for (auto& target : targets) {
      if (target.client) asking.emplace_back([&target, &o] { target.result = fetchStatus(*target.client, o.limit); });
    }
  }  // joined here

  Outcome outcome;
  if (!o.global) {
    // One instance that could not be read fails the way any command does; text shows what
    // it could read and the failures in their places, --json no document.
    const Target& only = targets.front();
    if (!only.result.wholeFailure().empty()) throw base::Error(only.firstFailure());
    if (const std::string failure = only.firstFailure(); !failure.empty()) {
      outcome.jsonFailures.push_back(failure);
      outcome.status = 1;
    }
  }
  for (const auto& target : targets) {
    if (const std::string failure = target.firstFailure(); !failure.empty()) {
      if (o.global) outcome.jsonFailures.push_back(target.heading() + ": " + failure);
      outcome.status = 1;
    }
  }
  // Shared: a Target owns its client, and the text and the document are copyable functions.
  const auto read = std::make_shared<std::vector<Target>>(std::move(targets));
  if (o.global || outcome.status == 0) outcome.buildJson = [read] { return statusDocument(*read); };
  outcome.text = [shown = std::shared_ptr<const std::vector<Target>>(read), limit = o.limit](Context& ctx) {
    const Palette palette = ctx.palette();
    const int64_t now = std::time(nullptr);
    for (std::size_t i = 0; i < shown->size(); ++i) {
      const Target& target = (*shown)[i];
      if (i > 0) ctx.out() << "\n";
      writeStatusBlock(ctx.out(), palette, {target.heading(), target.instanceFlag, limit, now, target.error},
                       target.result);
    }
  };
  return outcome;
}

}  // namespace

CommandTable statusCommands() {
  return {command("", CommandDecl<StatusOptions>{
                          .use = "status",
                          .shortText = "Show what needs you: assignments, review requests, mentions, your pull requests",
                          .json = JsonRule::ServerAnswer,
                          .scope = Scope::None,
                          .args = cmd::Args::none(),
                          .flags =
                              [](cmd::Command& c, StatusOptions& o) {
                                auto& f = c.flags();
                                f.boolVar(&o.global, "global", 'g', false, "every registered instance, asked at once");
                                f.optionalStringVar(&o.instance, "instance", 0,
                                                    "`instance` alias or URL (default: repository host, then vorl.default)");
                                f.intVar(&o.limit, "limit", 0, 10, "`n` rows a section (1 to 50)");
                                c.registerFlagCompletion("instance", completeInstances);
                              },
                          .produce = statusOutcome,
                          .longText = kLongHelp,
                      })};
}

}  // namespace vorl::cli
