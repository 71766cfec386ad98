#include "base/terminal_text.h"

#include <algorithm>

#include "base/utf8.h"

namespace vorl::base {
namespace {

void appendCaret(std::string& out, unsigned code) {
  out += '^';
  out += static_cast<char>(code == 0x7f ? '?' : code ^ 0x40);
}

// Whether `run` is one or more SGR sequences: ESC [ digits and semicolons m.
bool isColorCodes(std::string_view run) {
  if (run.empty()) return false;
  std::size_t i = 0;
  while (i < run.size()) {
    if (run.size() - i < 3 || run[i] != '\x1b' || run[i + 1] != '[') return false;
    i += 2;
    while (i < run.size() && ((run[i] >= '0' && run[i] <= '9') || run[i] == ';')) ++i;
    if (i == run.size() || run[i] != 'm') return false;
    ++i;
  }
  return true;
}

// The size of the pieces text is shown in.
constexpr std::size_t kPiece = 64 * 1024;

// How much of the start of `text` shows on its own as it would in the whole: up to its last line
// feed (brackets never span lines); in a line of a piece or more, up to a point outside
// brackets where no character and no CR LF pair is cut. Nothing when there is no such point.
std::size_t showable(std::string_view text) {
  if (const std::size_t end = text.rfind('\n'); end != std::string_view::npos) return end + 1;
  if (text.size() < kPiece) return 0;
  // The cut goes before a byte that begins a character (its last one may still be coming).
  std::size_t at = text.size() - 1;
  if (std::count(text.begin(), text.end(), kVerbatim) % 2 != 0) at = text.rfind(kVerbatim);  // an open bracket
  for (; at > 0; --at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && text[at - 1] != '\r') return at;
  }
  return 0;
}

}  // namespace

std::string verbatim(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += kVerbatim;
  out += s;
  out += kVerbatim;
  return out;
}

namespace {

/// Hands the runs of `text` between control characters to `keep` and each control character
/// (its code: C0, DEL, or C1 from U+0080-U+009F or such a byte outside valid UTF-8) to
/// `control`, in order. Tab and line feed are never control characters here, nor a carriage
/// return directly before a line feed when `crlf` is set.
template <typename Keep, typename Control>
void splitControls(std::string_view text, bool crlf, Keep keep, Control control) {
  std::size_t run = 0;
  const auto controlAt = [&](std::size_t i, std::size_t size, unsigned code) {
    if (i > run) keep(text.substr(run, i - run));
    control(code);
    run = i + size;
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      const bool plain = byte == '\t' || byte == '\n' || (byte >= 0x20 && byte != 0x7f) ||
                         (crlf && byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
      if (!plain) controlAt(i, 1, byte);
      ++i;
      continue;
    }
    const CodePoint cp = decodeAt(text, i);
    const char32_t c1 = cp.valid ? cp.value : byte;
    if (c1 >= 0x80 && c1 <= 0x9f) controlAt(i, cp.size, static_cast<unsigned>(c1));
    i += cp.size;
  }
  if (run < text.size()) keep(text.substr(run));
}

}  // namespace

std::string escapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  splitControls(
      text, true, [&out](std::string_view kept) { out += kept; },
      [&out](unsigned code) {
        if (code >= 0x80) {
          out += "^[";
          out += static_cast<char>(code - 0x40);
        } else {
          appendCaret(out, code);
        }
      });
  return out;
}

std::size_t dropControls(std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t dropped = 0;
  splitControls(
      text, false, [&out](std::string_view kept) { out += kept; }, [&dropped](unsigned) { ++dropped; });
  text = std::move(out);
  return dropped;
}

std::string terminalText(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t open = text.find(kVerbatim, start);
    const std::size_t close = open == std::string_view::npos ? open : text.find(kVerbatim, open + 1);
    if (close == std::string_view::npos) break;
    out += escapeControls(text.substr(start, open - start));
    const std::string_view run = text.substr(open + 1, close - open - 1);
    out += isColorCodes(run) ? std::string(run) : escapeControls(run);
    start = close + 1;
  }
  out += escapeControls(text.substr(start));
  return out;
}

TerminalTextBuf::~TerminalTextBuf() { sync(); }

bool TerminalTextBuf::emit(std::string_view text) {
  const std::string shown = terminalText(text);
  return target_->sputn(shown.data(), static_cast<std::streamsize>(shown.size())) ==
         static_cast<std::streamsize>(shown.size());
}

TerminalTextBuf::int_type TerminalTextBuf::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const char c = traits_type::to_char_type(ch);
  return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
}

std::streamsize TerminalTextBuf::xsputn(const char* s, std::streamsize n) {
  // Taken in pieces, each shown as soon as it can be: a long text is never copied whole.
  for (std::string_view rest(s, static_cast<std::size_t>(n)); !rest.empty();) {
    const std::size_t take = std::min(rest.size(), kPiece);
    pending_.append(rest.substr(0, take));
    rest.remove_prefix(take);
    const std::size_t ready = showable(pending_);
    if (ready == 0) continue;
    const bool ok = emit(std::string_view(pending_).substr(0, ready));
    pending_.erase(0, ready);
    if (!ok) return 0;
  }
  return n;
}

int TerminalTextBuf::sync() {
  bool ok = true;
  if (!pending_.empty()) {
    ok = emit(pending_);
    pending_.clear();
  }
  return ok && target_->pubsync() == 0 ? 0 : -1;
}

TerminalStream::TerminalStream(std::ostream& target)
    : std::ostream(nullptr), buf_(std::make_unique<TerminalTextBuf>(target.rdbuf())) {
  rdbuf(buf_.get());
}

TerminalStream::~TerminalStream() { flush(); }

}  // namespace vorl::base
