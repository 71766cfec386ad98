#include "base/terminal_text.h"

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
  pending_.append(s, static_cast<std::size_t>(n));
  const std::size_t end = pending_.rfind('\n');
  if (end == std::string::npos) return n;
  // Brackets never span lines, so whole lines can be shown on their own.
  const bool ok = emit(std::string_view(pending_).substr(0, end + 1));
  pending_.erase(0, end + 1);
  return ok ? n : 0;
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
