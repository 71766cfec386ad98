#include "base/tabwriter.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/display_width.h"
#include "base/stream_write.h"
#include "base/terminal_text.h"

namespace vorl::base {
namespace {

constexpr std::size_t kPadding = 2;

struct Cell {
  std::string text;       // escape brackets kept: the terminal stream removes them
  std::size_t width = 0;  // columns the terminal gives it
};

struct Line {
  std::vector<Cell> cells;  // the last one is the text after the last tab (maybe empty)
  bool newline = false;
};

// Splits the buffer into lines of cells; tabs and newlines inside an escaped run are text.
std::vector<Line> splitCells(std::string_view text) {
  std::vector<Line> lines(1);
  lines.back().cells.emplace_back();
  bool escaped = false;
  for (char c : text) {
    if (c == TabWriter::kEscape) escaped = !escaped;
    if (!escaped && c == '\t') {
      lines.back().cells.emplace_back();
    } else if (!escaped && c == '\n') {
      lines.back().newline = true;
      lines.emplace_back();
      lines.back().cells.emplace_back();
    } else {
      lines.back().cells.back().text += c;
    }
  }
  // A final line with nothing on it is not a line.
  if (lines.size() > 1 && lines.back().cells.size() == 1 && lines.back().cells[0].text.empty()) {
    lines.pop_back();
  }
  for (auto& line : lines) {
    for (auto& cell : line.cells) cell.width = displayWidth(terminalText(cell.text));
  }
  return lines;
}

class Formatter {
 public:
  explicit Formatter(const std::vector<Line>& lines) : lines_(lines) {}

  std::string run() {
    format(0, lines_.size());
    return std::move(out_);
  }

 private:
  // Number of cells of `line` that end at a tab, i.e. that take part in column widths.
  std::size_t tabbedCells(std::size_t line) const { return lines_[line].cells.size() - 1; }

  // Lays out lines [first, last), whose columns left of widths_.size() are already sized:
  // every run of lines that has a cell in the next column is one block of that column.
  void format(std::size_t first, std::size_t last) {
    const std::size_t column = widths_.size();
    std::size_t line = first;
    while (line < last) {
      if (tabbedCells(line) <= column) {
        writeLine(line++);
        continue;
      }
      const std::size_t blockStart = line;
      std::size_t width = 0;
      for (; line < last && tabbedCells(line) > column; ++line) {
        width = std::max(width, lines_[line].cells[column].width + kPadding);
      }
      widths_.push_back(width);
      format(blockStart, line);
      widths_.pop_back();
    }
  }

  void writeLine(std::size_t index) {
    const Line& line = lines_[index];
    // Nothing after the last cell with text: trailing blanks would wrap a narrow terminal.
    std::size_t end = line.cells.size();
    while (end > 0 && line.cells[end - 1].text.empty()) --end;
    for (std::size_t j = 0; j < end; ++j) {
      const Cell& cell = line.cells[j];
      out_ += cell.text;
      if (j + 1 < end && j < widths_.size()) out_.append(widths_[j] - cell.width, ' ');
    }
    if (line.newline) out_ += '\n';
  }

  const std::vector<Line>& lines_;
  std::vector<std::size_t> widths_;
  std::string out_;
};

}  // namespace

TabWriter::TabWriter(std::ostream& out) : out_(out) {}

void TabWriter::write(std::string_view text) { buffer_ += text; }

TabWriter& TabWriter::operator<<(std::string_view text) {
  write(text);
  return *this;
}

void TabWriter::flush() {
  const std::string text = Formatter(splitCells(buffer_)).run();
  buffer_.clear();
  writeAll(out_, text);
}

}  // namespace vorl::base
