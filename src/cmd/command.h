#pragma once
// A node of the command tree: its texts, flags, argument rule, handler and sub-commands.
// The root parses a command line, picks one node and runs its handler (or help, the version
// line or a completion answer), printing any failure as "Error: <message>".
#include <cstdint>
#include <exception>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cmd/args.h"
#include "cmd/completion.h"
#include "cmd/flags.h"

namespace vorl::cmd {

/// Thrown by a handler that has said all it has to say and must end with `status` other than 0
/// or 1 (or 1 without an error line): the tree returns the status and prints nothing more.
class ExitStatus : public std::exception {
 public:
  explicit ExitStatus(int status) : status_(status) {}
  int status() const { return status_; }
  const char* what() const noexcept override { return "exit status"; }

 private:
  int status_;
};

/// A command's handler; failures are thrown.
using Handler = std::function<void(Command& cmd, const std::vector<std::string>& args)>;

/// A command of the tree.
class Command {
 public:
  /// `use` is the usage line; its first word is the command's name.
  Command(std::string use, std::string shortText);
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  std::string use;
  std::string shortText;
  std::string longText;
  /// On the root: the command lines that show a command at work, the last section of its help
  /// (none: no such section).
  std::function<std::vector<std::string>(const Command&)> examplesOf;
  std::vector<std::string> aliases;
  bool hidden = false;
  /// Facts the program attaches to a command for its own handlers (the library reads none).
  std::map<std::string, std::string> annotations;
  /// Non-empty: the parent's help lists this command under a section of that title instead of
  /// "Available Commands" (completion offers it like any other).
  std::string helpGroup;
  bool disableFlagParsing = false;  // every word after the command is a positional argument
  Args args = Args::any();
  std::vector<ArgValidator> argValidators;  // the i-th checks positional argument i, when given
  Handler run;                       // empty: running the command prints its help
  CompletionFunc validArgsFunction;  // completes positional arguments; may be empty
  /// How many positional arguments stood before a "--" on the last parsed command line; none
  /// when there was no "--" (words after it are passed on, as `repo clone` does to git).
  std::optional<std::size_t> argsBeforeDash;

  /// Adopts `child` and returns it.
  Command& addCommand(std::unique_ptr<Command> child);
  /// Flags of this command only.
  FlagSet& flags() { return flags_; }
  /// Flags of this command that all its descendants inherit.
  FlagSet& persistentFlags() { return persistentFlags_; }
  /// The run fails unless the flag is given; throws base::Error for an unknown name.
  void markFlagRequired(const std::string& name);
  /// Completes the value of the flag `name`; throws base::Error for an unknown name.
  void registerFlagCompletion(const std::string& name, CompletionFunc fn);

  /// The flag `name` as this command sees it: local, then persistent up the tree; or nullptr.
  Flag* findFlag(std::string_view name);
  /// The same lookup by shorthand letter.
  Flag* findShorthand(char shorthand);
  /// Every flag this command accepts: local, own persistent, then inherited ones.
  std::vector<Flag*> allFlags();
  /// Inherited persistent flags that no nearer flag of the same name hides.
  std::vector<Flag*> inheritedFlags();

  // Flag values by name (local, then persistent up the tree); an unknown name or the wrong kind
  // throws base::Error, which is a programming error.
  /// Value of a boolean flag.
  bool getBool(const std::string& name) const;
  /// Value of a string flag.
  std::string getString(const std::string& name) const;
  /// Value of an integer flag.
  int64_t getInt(const std::string& name) const;
  /// All values of a list flag, in command-line order.
  std::vector<std::string> getStringList(const std::string& name) const;
  /// Whether the flag was given on the command line (even with an empty value).
  bool changed(const std::string& name) const;

  /// First word of `use`.
  std::string name() const;
  /// Names from the root down, separated by spaces.
  std::string commandPath() const;
  /// The usage line: parent path, `use`, and " [flags]".
  std::string useLine() const;
  /// The command this one was added to; nullptr for the root.
  Command* parent() const { return parent_; }
  /// The top of the tree.
  Command& root();
  const Command& root() const;
  /// Sub-commands in the order they were added.
  const std::vector<std::unique_ptr<Command>>& commands() const { return commands_; }
  /// Visible (not hidden) sub-commands sorted by name.
  std::vector<Command*> visibleCommands() const;
  /// The sub-command called `word` by name or alias, or nullptr.
  Command* findChild(std::string_view word) const;

  // Streams of the tree, kept by the root; std::cout, std::cerr and std::cin by default.
  /// Output stream of the tree.
  std::ostream& out();
  /// Error stream of the tree.
  std::ostream& err();
  /// Input stream of the tree.
  std::istream& in();
  /// Replaces the output stream (call on the root).
  void setOut(std::ostream& s) { out_ = &s; }
  /// Replaces the error stream (call on the root).
  void setErr(std::ostream& s) { err_ = &s; }
  /// Replaces the input stream (call on the root).
  void setIn(std::istream& s) { in_ = &s; }

  /// Writes the generated help on out().
  void printHelp();
  /// Root only: enables -v/--version, which prints exactly `versionText`.
  void setVersion(std::string versionText);
  /// Runs the command line `args` (without the program name); 0 on success, 1 after an error.
  int execute(const std::vector<std::string>& args);

 private:
  const Flag& flagOfType(const std::string& name, FlagType type) const;
  void prepare();
  void ensureHelpFlag();
  void dispatch(const std::vector<std::string>& args);

  FlagSet flags_;
  FlagSet persistentFlags_;
  Command* parent_ = nullptr;
  std::vector<std::unique_ptr<Command>> commands_;
  std::string version_;
  bool hasVersion_ = false;
  std::ostream* out_ = nullptr;
  std::ostream* err_ = nullptr;
  std::istream* in_ = nullptr;
};

}  // namespace vorl::cmd
