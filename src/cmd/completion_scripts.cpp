/*
 * Builds the text that a user loads into a shell to get completion for the program. Each script is
 * a template with two markers, one for the name of its shell function and one for the program,
 * which completionScript fills in. The templates know no commands or flags: on each request they
 * run the program with the words up to the cursor and turn its reply into the form their shell
 * expects. A new word that is still empty is passed on as an empty argument, so the program can
 * tell it from a finished word. Each shell handles order, spacing and file names in its own way,
 * so a new directive bit has to be added to all four templates.
 */
#include "cmd/completion_scripts.h"

#include <cctype>
#include <string_view>

namespace vorl::cmd {
namespace {

// Each script asks "<program> __complete <words...>" (bash: __completeNoDesc), reads the
// candidates and the final ":<directive>" line, and honours the directive bits:
// 1 error (offer nothing), 2 no space, 4 no file names, 32 keep the given order.

constexpr std::string_view kBash = R"SCRIPT(# bash completion for @PROG@, written by `@PROG@ completion bash`.
# Load it with:  source <(@PROG@ completion bash)

@FUNC@() {
    local line="${COMP_LINE:0:COMP_POINT}"
    local -a words
    read -r -a words <<< "$line"
    # A line that ends in a blank starts a new, empty word.
    [[ $line =~ [[:space:]]$ ]] && words+=("")
    local cur="${words[${#words[@]}-1]}"

    local out
    out=$("${words[0]}" __completeNoDesc "${words[@]:1}" 2>/dev/null)
    local -a lines
    mapfile -t lines <<< "$out"
    [[ ${lines[${#lines[@]}-1]} =~ ^:([0-9]+)$ ]] || return 0
    local directive=${BASH_REMATCH[1]}
    unset 'lines[${#lines[@]}-1]'

    if (( directive & 1 )); then
        compopt +o default 2>/dev/null
        COMPREPLY=()
        return 0
    fi
    if (( directive & 2 )); then compopt -o nospace 2>/dev/null; fi
    if (( directive & 4 )); then compopt +o default 2>/dev/null; fi
    if (( directive & 32 )); then compopt -o nosort 2>/dev/null; fi

    # Bash replaces only the text after the last word-break character (such as '=' or ':').
    local head="" i
    for (( i = ${#cur} - 1; i >= 0; i-- )); do
        if [[ $COMP_WORDBREAKS == *"${cur:i:1}"* ]]; then
            head="${cur:0:i+1}"
            break
        fi
    done
    COMPREPLY=()
    local candidate
    for candidate in "${lines[@]}"; do
        [[ -n $candidate && $candidate == "$cur"* ]] || continue
        COMPREPLY+=("${candidate#"$head"}")
    done
    # A sole candidate is inserted as it stands: quote what the shell would split or expand
    # (commas are harmless and stay readable).
    if (( ${#COMPREPLY[@]} == 1 )); then
        COMPREPLY[0]=$(printf '%q' "${COMPREPLY[0]}")
        COMPREPLY[0]=${COMPREPLY[0]//\\,/,}
    fi
    return 0
}

complete -o default -F @FUNC@ @PROG@
)SCRIPT";

// The quoted (@) expansion keeps an empty current word, which zsh would otherwise drop. _describe
// splits value from description at the first unescaped colon, so colons in the value are escaped:
// "a:b", a tab and "text" become "a\:b:text". With no candidates the function falls through to
// _files unless bit 4 is set. The ending serves both ways of loading: an autoloaded file has to
// run the function at once, while a sourced one registers it with compdef.
constexpr std::string_view kZsh = R"SCRIPT(#compdef @PROG@
# zsh completion for @PROG@, written by `@PROG@ completion zsh`.
# Load it with:  source <(@PROG@ completion zsh)   (after compinit)
# or save it as _@PROG@ in a directory of $fpath.

@FUNC@() {
    local out directive line value
    local -a lines candidates options
    out=$("${words[1]}" __complete "${(@)words[2,CURRENT]}" 2>/dev/null)
    lines=("${(@f)out}")
    [[ ${lines[-1]} == :<-> ]] || return 1
    directive=${lines[-1]#:}
    lines[-1]=()
    (( directive & 1 )) && return 1

    for line in "${lines[@]}"; do
        [[ -z $line ]] && continue
        value=${line%%$'\t'*}
        value=${value//:/\\:}
        if [[ $line == *$'\t'* ]]; then
            candidates+=("$value:${line#*$'\t'}")
        else
            candidates+=("$value")
        fi
    done
    (( directive & 2 )) && options+=(-S '')
    if (( ${#candidates} )); then
        if (( directive & 32 )); then
            _describe -V 'values' candidates "${options[@]}"
        else
            _describe 'values' candidates "${options[@]}"
        fi
        return
    fi
    (( directive & 4 )) && return 1
    _files
}

if [[ ${zsh_eval_context[-1]} == loadautofunc ]]; then
    @FUNC@ "$@"
else
    compdef @FUNC@ @PROG@
fi
)SCRIPT";

// The raw string needs its SCRIPT delimiter because the math calls contain a parenthesis followed
// by a quote, which would end a plain one. Since `complete -k` keeps the order it is given, the
// function sorts the candidates itself unless bit 32 is set. Likewise `-f` turns file names off,
// so they are asked for explicitly when there are no candidates and bit 4 is clear. For bit 2, a
// sole match "key=" is followed by a second candidate "key=.", cut before any description.
constexpr std::string_view kFish = R"SCRIPT(# fish completion for @PROG@, written by `@PROG@ completion fish`.
# Load it with:  @PROG@ completion fish | source

function @FUNC@
    set -l args (commandline -opc)
    set -l program $args[1]
    set -e args[1]
    set -l current (commandline -ct)
    set -l out (command $program __complete $args "$current" 2>/dev/null)
    string match -qr '^:[0-9]+$' -- $out[-1]; or return
    set -l directive (string sub -s 2 -- $out[-1])
    set -e out[-1]
    test (math "bitand($directive, 1)") -eq 0; or return

    if test (count $out) -eq 0
        if test (math "bitand($directive, 4)") -eq 0
            __fish_complete_path "$current"
        end
        return
    end
    if test (math "bitand($directive, 32)") -eq 0
        set out (printf '%s\n' $out | sort)
    end
    printf '%s\n' $out
    # fish adds a space after a sole match; a second candidate that only extends it prevents that.
    if test (math "bitand($directive, 2)") -ne 0
        set -l matches
        for candidate in $out
            if test (string sub -l (string length -- "$current") -- $candidate) = "$current"
                set -a matches $candidate
            end
        end
        if test (count $matches) -eq 1
            printf '%s.\n' (string split -f1 \t -- $matches[1])
        end
    end
end

complete -c @PROG@ -f -k -a '(@FUNC@)'
)SCRIPT";

// The cursor counts from the start of the input, not of the command: with the command at 5 and the
// cursor at 12, the first 7 characters are kept. The @() around the split matters for a single
// word, which would otherwise be a plain string, so that += would extend its text instead of
// adding an element. CompletionResult refuses an empty tooltip, hence the value as a fallback.
// Quoting doubles inner single quotes, so "it's" is inserted as 'it''s'. The space after a match
// is part of the inserted text unless bit 2 is set.
constexpr std::string_view kPowerShell = R"SCRIPT(# PowerShell completion for @PROG@, written by `@PROG@ completion powershell`.
# Load it with:  @PROG@ completion powershell | Out-String | Invoke-Expression

Register-ArgumentCompleter -Native -CommandName '@PROG@' -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)
    $line = $commandAst.Extent.ToString()
    $offset = $cursorPosition - $commandAst.Extent.StartOffset
    if ($offset -lt $line.Length) { $line = $line.Substring(0, $offset) }
    $words = @($line -split '\s+' | Where-Object { $_ -ne '' })
    if ($line -match '\s$') { $words += '' }
    $program = $words[0]
    $rest = @($words | Select-Object -Skip 1)
    # Before 7.3, PowerShell drops empty arguments on their way to a native program.
    if ($PSVersionTable.PSVersion -lt [version]'7.3') {
        $rest = @($rest | ForEach-Object { if ($_ -eq '') { '""' } else { $_ } })
    }
    $out = @(& $program __complete @rest 2>$null)
    if ($out.Count -eq 0 -or $out[-1] -notmatch '^:(\d+)$') { return }
    $directive = [int]$Matches[1]
    # An empty result keeps PowerShell from offering file names instead.
    if ($directive -band 1) { return '' }

    $results = foreach ($entry in ($out | Select-Object -SkipLast 1)) {
        if ($entry -eq '') { continue }
        $parts = $entry -split "`t", 2
        $value = $parts[0]
        if (-not $value.StartsWith($wordToComplete)) { continue }
        $tip = if ($parts.Count -gt 1 -and $parts[1] -ne '') { $parts[1] } else { $value }
        $text = $value
        if ($text -match '[\s''"`$]') { $text = "'" + ($text -replace "'", "''") + "'" }
        if (-not ($directive -band 2)) { $text += ' ' }
        [System.Management.Automation.CompletionResult]::new($text, $value, 'ParameterValue', $tip)
    }
    if (-not ($directive -band 32)) { $results = $results | Sort-Object ListItemText }
    if (@($results).Count -eq 0) {
        if ($directive -band 4) { return '' }
        return
    }
    $results
}
)SCRIPT";

// Replaces in place and resumes after the inserted text, so a replacement that contains `from` is
// not expanded again. In "@PROG@ x @PROG@" with "app", the search goes on at 3 and finds the
// second marker at 6. `from` must not be empty, as it would match at every position.
void replaceAll(std::string& text, std::string_view from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string completionScript(Shell shell, const std::string& program) {
  // The enum value is the index, so the order here must stay that of Shell, and a new shell needs
  // its entry at the same position.
  static constexpr std::string_view kScripts[] = {kBash, kZsh, kFish, kPowerShell};  // by Shell
  std::string text(kScripts[static_cast<int>(shell)]);
  // The program name may hold characters that shell function names cannot.
  std::string function = "__" + program + "_complete";
  // "my-tool" gives "__my_tool_complete"; underscores are replaced by themselves.
  for (char& c : function) {
    // The cast is required because isalnum is undefined for negative values, which a plain char
    // can hold for bytes outside ASCII.
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
  }
  // The cleaned function name contains no '@', so the second pass cannot find a marker inside it.
  replaceAll(text, "@FUNC@", function);
  replaceAll(text, "@PROG@", program);
  return text;
}

}  // namespace vorl::cmd
