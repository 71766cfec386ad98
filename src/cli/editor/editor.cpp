/*
 * Finds body text by trying sources in order: the given text, piped input, then an editor run on a
 * temporary file. The editor command comes from the environment, is split into words and runs as a
 * child on the same terminal while this process ignores interrupts. resolveBody ties these steps
 * together and keeps the temporary file alive until its text is read back.
 */
#include "cli/editor/editor.h"

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/error.h"
#include "base/process.h"
#include "base/quote.h"
#include "base/stream_read.h"
#include "base/tempfile.h"
#include "base/utf8.h"

namespace vorl::cli {
namespace {

const char* nonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// While the editor owns the terminal, Ctrl-C and Ctrl-\ reach it and us alike; we ignore them
// so that we live on to remove our temporary files once the editor has gone.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &savedInt_);
    ::sigaction(SIGQUIT, &ignore, &savedQuit_);
  }
  ~InterruptsIgnored() {
    ::sigaction(SIGINT, &savedInt_, nullptr);
    ::sigaction(SIGQUIT, &savedQuit_, nullptr);
  }
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

 private:
  struct sigaction savedInt_ {};
  struct sigaction savedQuit_ {};
};

}  // namespace

std::string getEditor() {
  // A value of blanks only counts as set here; editorArgv then finds no word in it and throws.
  if (const char* visual = nonEmptyEnv("VISUAL")) return visual;
  if (const char* editor = nonEmptyEnv("EDITOR")) return editor;
  return "vi";
}

std::vector<std::string> editorArgv(std::string_view editor, const std::string& path, int64_t line) {
  // Plain white-space splitting, no shell: quotes in the setting reach the program as typed.
  std::vector<std::string> argv = base::splitFields(editor);
  if (argv.empty()) throw base::Error("editor setting " + base::quote(editor) + " names no program");
  if (line > 0) argv.push_back("+" + std::to_string(line));
  argv.push_back(path);
  return argv;
}

void openEditorAtLine(const std::string& path, int64_t line, const Terminals& terminals) {
  if (!terminals.stdoutIsTerminal) throw base::Error("stdout is not a terminal");
  base::ProcessSpec child;
  child.argv = editorArgv(getEditor(), path, line);
  child.inheritStdin = true;
  child.out = base::StreamMode::Inherit;
  child.err = base::StreamMode::Inherit;
  base::ProcessResult result;
  {
    // The saved signal actions come back at the end of this block, before the result is examined,
    // and also when runProcess throws.
    const InterruptsIgnored guard;
    result = base::runProcess(child);
  }
  if (!result.ok()) throw result.error();
}

void openEditor(const std::string& path, const Terminals& terminals) { openEditorAtLine(path, 0, terminals); }

bool opensEditor(const std::string& body, bool noEdit, const Terminals& terminals) {
  return body.empty() && terminals.stdinIsTerminal && !noEdit;
}

std::string resolveBody(const std::string& body, bool noEdit, std::string_view tempPrefix,
                        std::istream& in, const Terminals& terminals) {
  if (!body.empty()) return body;
  if (!terminals.stdinIsTerminal) {
    // 10000 piped bytes arrive as 8192 and then 1808: the short second read fails, but gcount
    // still shows data to keep.
    std::string piped;
    char buf[8192];
    // Cleared so that the errno of an earlier failure is not reported as the cause of a read
    // error.
    errno = 0;
    while (in.read(buf, sizeof buf) || in.gcount() > 0) piped.append(buf, static_cast<std::size_t>(in.gcount()));
    if (base::readFailed(in)) throw base::Error(std::string("reading stdin: ") + (errno != 0 ? std::strerror(errno) : "read error"));
    return base::trimSpace(piped);
  }
  // The body is empty and input is a terminal by now, so only noEdit can lead to the empty result.
  if (!opensEditor(body, noEdit, terminals)) return "";
  // Declared outside the try so that the file lives on until its text has been read.
  std::optional<base::TempFile> file;
  try {
    file.emplace(tempPrefix, ".md");
  } catch (const base::Error& e) {
    throw base::wrap("creating temp file", e);
  }
  try {
    openEditor(file->path(), terminals);
  } catch (const base::Error& e) {
    throw base::wrap("editor", e);
  }
  return base::trimSpace(file->read());
}

bool reEditEnabled(const Terminals& terminals) {
  return nonEmptyEnv("VORL_NO_REEDIT") == nullptr && terminals.stdinIsTerminal;
}

}  // namespace vorl::cli
