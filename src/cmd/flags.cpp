/*
 * Turns flag text into typed values and keeps the flags of one command set. A flag is defined once
 * with its default; each later set() converts and stores a value, marks the flag as changed and
 * passes it on through `bind`, while reset() restores the default the same way. The Var functions
 * use `bind` to mirror a flag into a caller's variable, which must therefore outlive the flag set.
 * The optional variants also look at `changed`, so both functions update it before they call
 * `bind`.
 */
#include "cmd/flags.h"

#include "base/error.h"
#include "base/integer.h"
#include "base/quote.h"

namespace vorl::cmd {
namespace {

// The result tells whether the text was recognised; the value itself goes to `out`, which is left
// alone on failure. Spellings are matched exactly, so "yes" and "tRUE" are refused.
bool parseBool(const std::string& text, bool& out) {
  static const char* const kTrue[] = {"1", "t", "T", "true", "TRUE", "True"};
  static const char* const kFalse[] = {"0", "f", "F", "false", "FALSE", "False"};
  for (const char* t : kTrue) {
    // The comma operator assigns first and then returns true; the second loop also returns true
    // after storing false.
    if (text == t) return out = true, true;
  }
  for (const char* f : kFalse) {
    if (text == f) return out = false, true;
  }
  return false;
}

// Optional sign and decimal digits, nothing else; the reason on failure, else "".
std::string parseInt(const std::string& text, int64_t& out) {
  const base::ParsedInteger parsed = base::parseDecimal(text);
  // Stored even when parsing failed, so the caller has to look at the reason before using it.
  out = parsed.value;
  switch (parsed.error) {
    case base::IntegerError::Range: return "value out of range";
    case base::IntegerError::Syntax: return "not a decimal integer";
    case base::IntegerError::None: break;
  }
  return "";
}

// Empty text gives no parts, but empty pieces between commas are kept: "a,,b" gives "a", "" and
// "b", and "a," gives "a" and "".
std::vector<std::string> splitCommas(const std::string& text) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
    parts.push_back(text.substr(start, comma - start));
  }
  // The piece after the last comma, or the whole text when there is none.
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

// Refused text throws before `changed` and `bind` are reached, so a bound variable keeps its
// earlier value.
void Flag::set(const std::string& text) {
  // Builds the error without throwing it, which leaves the `throw` visible in each case below.
  auto invalid = [&](const std::string& reason) {
    return base::Error("invalid argument " + base::quote(text) + " for " +
                       base::quote("--" + name) + " flag: " + reason);
  };
  switch (type) {
    case FlagType::Bool:
      if (!parseBool(text, boolValue)) throw invalid("not a boolean");
      break;
    case FlagType::String:
      stringValue = text;
      break;
    case FlagType::Int:
      if (auto reason = parseInt(text, intValue); !reason.empty()) throw invalid(reason);
      break;
    case FlagType::StringList:
      if (!commaSeparated) {
        listValue.push_back(text);
        break;
      }
      // Values are appended, so "a,b" followed by "c" leaves three. Empty text adds none, yet the
      // flag still counts as changed.
      for (auto& part : splitCommas(text)) listValue.push_back(std::move(part));
      break;
  }
  changed = true;
  if (bind) bind(*this);
}

// Lists have no default and become empty. Because `bind` runs last, bound variables return to
// their defaults and optional ones to nullopt.
void Flag::reset() {
  boolValue = defBool;
  stringValue = defString;
  intValue = defInt;
  listValue.clear();
  changed = false;
  if (bind) bind(*this);
}

// False, 0, an empty string and lists give "", meaning there is no default worth showing.
std::string Flag::defaultText() const {
  switch (type) {
    case FlagType::Bool:
      return defBool ? "true" : "";
    case FlagType::String:
      return defString.empty() ? "" : base::quote(defString);
    case FlagType::Int:
      return defInt == 0 ? "" : std::to_string(defInt);
    case FlagType::StringList:
      return "";
  }
  return "";
}

std::string Flag::typeName() const {
  // A name taken from the usage text wins over the generic type word, except for booleans, which
  // show no value.
  if (type != FlagType::Bool && !valueName.empty()) return valueName;
  switch (type) {
    case FlagType::Bool:
      return "";
    case FlagType::String:
      return "string";
    case FlagType::Int:
      return "int";
    case FlagType::StringList:
      return "strings";
  }
  return "";
}

std::string Flag::displayName() const {
  return shorthand != 0 ? std::string("-") + shorthand + ", --" + name : "--" + name;
}

Flag& FlagSet::define(const std::string& name, char shorthand, FlagType type,
                      const std::string& usage) {
  // Both checks come before the flag is added, so a refused definition leaves the set unchanged.
  // They cover this set alone; a command further up the tree may use the same name.
  if (find(name) != nullptr) throw base::Error("flag redefined: " + name);
  // Zero means no shorthand and has to be skipped, since it would match an earlier flag that has
  // none either.
  if (shorthand != 0 && findShorthand(shorthand) != nullptr) {
    throw base::Error(std::string("shorthand redefined: ") + shorthand + " for " + name);
  }
  Flag& flag = flags_.emplace_back();
  flag.name = name;
  flag.shorthand = shorthand;
  flag.type = type;
  flag.usage = usage;
  // The first word in backquotes names the value in help: "`seconds` between reads" shows as
  // "--interval seconds   seconds between reads".
  const auto open = usage.find('`');
  const auto close = open == std::string::npos ? std::string::npos : usage.find('`', open + 1);
  // For "`seconds` between reads" the quotes are at 0 and 8, so the name is the 7 characters from
  // 1. A lone backquote leaves the usage text as it was.
  if (close != std::string::npos) {
    flag.valueName = usage.substr(open + 1, close - open - 1);
    flag.usage = usage.substr(0, open) + flag.valueName + usage.substr(close + 1);
  }
  return flag;
}

void FlagSet::boolFlag(const std::string& name, char shorthand, bool def, const std::string& usage) {
  Flag& flag = define(name, shorthand, FlagType::Bool, usage);
  flag.defBool = def;
  // Copies the default just stored into the current value, so the flag can be read before any
  // command line is parsed.
  flag.reset();
}

void FlagSet::stringFlag(const std::string& name, char shorthand, const std::string& def,
                         const std::string& usage) {
  Flag& flag = define(name, shorthand, FlagType::String, usage);
  flag.defString = def;
  flag.reset();
}

void FlagSet::intFlag(const std::string& name, char shorthand, int64_t def, const std::string& usage) {
  Flag& flag = define(name, shorthand, FlagType::Int, usage);
  flag.defInt = def;
  flag.reset();
}

void FlagSet::stringListFlag(const std::string& name, char shorthand, const std::string& usage) {
  define(name, shorthand, FlagType::StringList, usage);
}

void FlagSet::boolVar(bool* target, const std::string& name, char shorthand, bool def, const std::string& usage) {
  boolFlag(name, shorthand, def, usage);
  // Attached after boolFlag has done its reset, so that reset did not reach the target and the
  // default is written to it separately. The lookup cannot fail, as the flag was defined one line
  // earlier.
  find(name)->bind = [target](const Flag& f) { *target = f.boolValue; };
  *target = def;
}

void FlagSet::stringVar(std::string* target, const std::string& name, char shorthand, const std::string& def,
                        const std::string& usage) {
  stringFlag(name, shorthand, def, usage);
  find(name)->bind = [target](const Flag& f) { *target = f.stringValue; };
  *target = def;
}

void FlagSet::intVar(int64_t* target, const std::string& name, char shorthand, int64_t def,
                     const std::string& usage) {
  intFlag(name, shorthand, def, usage);
  find(name)->bind = [target](const Flag& f) { *target = f.intValue; };
  *target = def;
}

void FlagSet::stringListVar(std::vector<std::string>* target, const std::string& name, char shorthand,
                            const std::string& usage) {
  stringListFlag(name, shorthand, usage);
  // The whole list is copied on each call, so the target holds the values of all repetitions and
  // not just the latest.
  find(name)->bind = [target](const Flag& f) { *target = f.listValue; };
  target->clear();
}

void FlagSet::stringArrayVar(std::vector<std::string>* target, const std::string& name, char shorthand,
                             const std::string& usage) {
  stringListVar(target, name, shorthand, usage);
  // Each use now adds its text as one value: "a,b" stays a single entry.
  find(name)->commaSeparated = false;
}

void FlagSet::optionalBoolVar(std::optional<bool>* target, const std::string& name, char shorthand,
                              const std::string& usage) {
  boolFlag(name, shorthand, false, usage);
  // Three states result: nullopt when the flag is absent, otherwise the true or false that was
  // given.
  find(name)->bind = [target](const Flag& f) {
    *target = f.changed ? std::optional<bool>(f.boolValue) : std::nullopt;
  };
  target->reset();
}

void FlagSet::optionalStringVar(std::optional<std::string>* target, const std::string& name, char shorthand,
                                const std::string& usage) {
  stringFlag(name, shorthand, "", usage);
  // An empty string given on the command line stays distinct from no flag at all, which the plain
  // string value could not show.
  find(name)->bind = [target](const Flag& f) {
    *target = f.changed ? std::optional<std::string>(f.stringValue) : std::nullopt;
  };
  target->reset();
}

void FlagSet::optionalStringListVar(std::optional<std::vector<std::string>>* target, const std::string& name,
                                    char shorthand, const std::string& usage) {
  stringListFlag(name, shorthand, usage);
  // A flag given with empty text yields an engaged but empty list, while an absent one yields
  // nullopt.
  find(name)->bind = [target](const Flag& f) {
    *target = f.changed ? std::optional<std::vector<std::string>>(f.listValue) : std::nullopt;
  };
  target->reset();
}

Flag* FlagSet::find(std::string_view name) {
  for (auto& flag : flags_) {
    if (flag.name == name) return &flag;
  }
  return nullptr;
}

// Callers should pass a real letter: 0 finds the first flag without a shorthand.
Flag* FlagSet::findShorthand(char shorthand) {
  for (auto& flag : flags_) {
    if (flag.shorthand == shorthand) return &flag;
  }
  return nullptr;
}

// Command::prepare calls this before each run, which also rewrites the bound variables, so values
// from an earlier command line do not remain.
void FlagSet::reset() {
  for (auto& flag : flags_) flag.reset();
}

}  // namespace vorl::cmd
