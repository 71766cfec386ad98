#pragma once
// The user's editor and the body text of comments and closing notes: from a flag, from piped
// standard input, or typed into an empty temporary file in the editor.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace vorl::cli {

/// The terminal status of the run's standard streams, as the command layer determined it.
struct Terminals {
  bool stdinIsTerminal = false;
  bool stdoutIsTerminal = false;
};

/// $VISUAL, else $EDITOR (each only when non-empty), else "vi"; returned as set, untrimmed.
std::string getEditor();

/// The editor's argument vector: the words of `editor`, "+<line>" when line > 0, then `path`.
/// Throws when `editor` holds no word.
std::vector<std::string> editorArgv(std::string_view editor, const std::string& path, int64_t line);

/// Runs the editor on `path` (at `line` when it is > 0) on the program's own terminal and waits
/// for it; throws "stdout is not a terminal" without starting it when output is redirected, and
/// the child's failure text when it cannot start or exits with a non-zero status.
void openEditorAtLine(const std::string& path, int64_t line, const Terminals& terminals);

/// openEditorAtLine without a line.
void openEditor(const std::string& path, const Terminals& terminals);

/// Whether resolveBody with these arguments opens the editor.
bool opensEditor(const std::string& body, bool noEdit, const Terminals& terminals);

/// The body: `body` when non-empty (as given), else the trimmed text piped on `in`, else empty
/// with `noEdit`, else the trimmed text typed into a new "<tempPrefix>*.md" file in the editor.
/// The temporary file never outlives the call.
std::string resolveBody(const std::string& body, bool noEdit, std::string_view tempPrefix,
                        std::istream& in, const Terminals& terminals);

/// Whether edited templates are validated and reopened: not with $VORL_NO_REEDIT set, and only
/// when standard input is a terminal.
bool reEditEnabled(const Terminals& terminals);

}  // namespace vorl::cli
