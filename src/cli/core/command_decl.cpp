#include "cli/core/runner.h"

namespace vorl::cli {

std::optional<std::string> jqRefusal(JsonRule rule, bool json, bool jq, const std::string& commandPath) {
  if (!jq) return std::nullopt;
  switch (rule) {
    case JsonRule::Always:
      return std::nullopt;
    case JsonRule::None:
      return "--jq filters JSON output: " + commandPath + " prints none";
    case JsonRule::ServerAnswer:
    case JsonRule::Undeclared:
      break;
  }
  if (json) return std::nullopt;
  return std::string("--jq filters JSON output: add --json (or use it with `vorl api`)");
}

namespace {

std::string repositoryName(Context& ctx) { return ctx.repo().fullName(); }

}  // namespace

NotFound argumentNotFound(std::string what) {
  return [what = std::move(what)](Context& ctx, const Args& args) {
    return args.empty() ? std::string() : what + args[0] + " not found in " + repositoryName(ctx);
  };
}

NotFound repositoryNotFound() {
  return [](Context& ctx, const Args&) { return "repository " + repositoryName(ctx) + " not found"; };
}

CommandEntry group(std::string parent, std::string use, std::string shortText, std::string longText) {
  return {std::move(parent), use,
          [use, shortText, longText](cmd::Command& at, const Session&) -> cmd::Command& {
            cmd::Command& added = at.addCommand(std::make_unique<cmd::Command>(use, shortText));
            added.longText = longText;
            return added;
          }};
}

}  // namespace vorl::cli
