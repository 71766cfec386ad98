#pragma once
// Typed flags of a command: definitions, parsed values and whether the user gave them.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/completion.h"

namespace vorl::cmd {

/// The value kinds a flag can hold.
enum class FlagType { Bool, String, Int, StringList };

/// One flag: its definition and, during a run, its value.
struct Flag {
  std::string name;
  char shorthand = 0;  // 0: none
  FlagType type = FlagType::String;
  std::string usage;
  std::string valueName;  // what the value is, for help ("seconds", "file"); the usage's first `word`
  bool defBool = false;
  std::string defString;
  int64_t defInt = 0;
  bool commaSeparated = true;  // a list flag's value is split at commas
  bool required = false;
  std::vector<std::string> excludes;  // flags it cannot be given with ("web" excludes "json")
  bool hidden = false;  // parsed as usual, left out of help and completion
  bool ownHelpOnly = false;  // a persistent flag shown in its own command's help, not in its children's
  CompletionFunc completion;  // completes the flag's value; may be empty
  std::function<void(const Flag&)> bind;  // copies the value to a bound variable; may be empty

  bool boolValue = false;
  std::string stringValue;
  int64_t intValue = 0;
  std::vector<std::string> listValue;
  bool changed = false;  // given on the command line, even with an empty value

  /// Given: a boolean set true, any other kind named on the command line.
  bool given() const { return type == FlagType::Bool ? boolValue : changed; }
  /// True for every kind but booleans, which need no value word.
  bool takesValue() const { return type != FlagType::Bool; }
  /// Parses `text` as this flag's value (a list accumulates); throws base::Error when invalid.
  void set(const std::string& text);
  /// Back to the default value, not changed.
  void reset();
  /// The default as help shows it ("" when it is the zero value of its kind).
  std::string defaultText() const;
  /// The value's placeholder for help: its valueName, else "string", "int", "strings"; "" for
  /// booleans.
  std::string typeName() const;
  /// "-x, --name" or "--name".
  std::string displayName() const;
};

/// The flags of one command, in definition order.
class FlagSet {
 public:
  /// Defines a boolean flag; shorthand 0 means none.
  void boolFlag(const std::string& name, char shorthand, bool def, const std::string& usage);
  /// Defines a string flag.
  void stringFlag(const std::string& name, char shorthand, const std::string& def,
                  const std::string& usage);
  /// Defines a 64-bit integer flag.
  void intFlag(const std::string& name, char shorthand, int64_t def, const std::string& usage);
  /// Defines a repeatable, comma-separated list flag with an empty default.
  void stringListFlag(const std::string& name, char shorthand, const std::string& usage);

  // The same flags bound to a variable, which holds the default before parsing and the parsed
  // value after it; the variable must outlive every run of the tree.
  void boolVar(bool* target, const std::string& name, char shorthand, bool def, const std::string& usage);
  void stringVar(std::string* target, const std::string& name, char shorthand, const std::string& def,
                 const std::string& usage);
  void intVar(int64_t* target, const std::string& name, char shorthand, int64_t def, const std::string& usage);
  void stringListVar(std::vector<std::string>* target, const std::string& name, char shorthand,
                     const std::string& usage);
  /// A repeatable list flag whose values are taken whole (commas included).
  void stringArrayVar(std::vector<std::string>* target, const std::string& name, char shorthand,
                      const std::string& usage);
  /// A boolean flag whose variable is empty unless the flag was given.
  void optionalBoolVar(std::optional<bool>* target, const std::string& name, char shorthand,
                       const std::string& usage);
  /// A string flag whose variable is empty unless the flag was given (even with an empty value).
  void optionalStringVar(std::optional<std::string>* target, const std::string& name, char shorthand,
                         const std::string& usage);
  /// A list flag whose variable is empty unless the flag was given (even with an empty value).
  void optionalStringListVar(std::optional<std::vector<std::string>>* target, const std::string& name,
                             char shorthand, const std::string& usage);

  /// The flag called `name`, or nullptr.
  Flag* find(std::string_view name);
  /// The flag with this shorthand, or nullptr.
  Flag* findShorthand(char shorthand);
  /// All flags in definition order.
  const std::deque<Flag>& all() const { return flags_; }
  std::deque<Flag>& all() { return flags_; }
  /// Restores every default (before a new run).
  void reset();

 private:
  Flag& define(const std::string& name, char shorthand, FlagType type, const std::string& usage);
  std::deque<Flag> flags_;  // a deque keeps references stable while flags are added
};

}  // namespace vorl::cmd
