/*
 * Checks the text of a transfer's progress line and how it is redrawn on a terminal.
 * progressLayout divides the line width between name and bar, progressLine fills that layout with
 * the current figures, and ProgressBar decides when a line is written and how it ends. Time is
 * passed in as a number or read from a clock function, so the results do not depend on real time.
 */
#include "cli/progress/progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "base/byte_size.h"
#include "base/display_width.h"

namespace vorl::cli {
namespace {

TEST(FormatBytes, BinaryUnitsWithOneDecimal) {
  // The unit changes where rounding would show 1024.0: 1048524 bytes are 1023.949 KiB and print as
  // 1023.9, while one byte more is 1023.950 and becomes 1.0 MiB. TiB is the largest unit, so 5 PiB
  // prints as 5120.0 TiB.
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {{0, "0 B"},           {1023, "1023 B"},          {1024, "1.0 KiB"},
               {1536, "1.5 KiB"},    {1048524, "1023.9 KiB"}, {1048525, "1.0 MiB"},      {50ull << 20, "50.0 MiB"},
               {3ull << 30, "3.0 GiB"}, {5ull << 40, "5.0 TiB"}, {5ull << 50, "5120.0 TiB"}};
  for (const auto& c : cases) EXPECT_EQ(base::formatBytes(c.bytes), c.text) << c.bytes;
}

TEST(ProgressLine, NameBarFiguresRateAndTimeLeft) {
  // 1 MiB in 2 seconds is 512 KiB/s, and the other 3 MiB at that rate take 6 seconds. A quarter
  // done fills 5 of the 20 bar cells.
  EXPECT_EQ(progressLine("a.bin", 1 << 20, 4 << 20, 2.0, progressLayout(5, 79), 79),
            "a.bin [#####               ]  1.0 MiB / 4.0 MiB  512.0 KiB/s  0:06 left");
  // no rate before time has passed; complete: no time left
  EXPECT_EQ(progressLine("a", 0, 10, 0, progressLayout(1, 40), 40).find("/s"), std::string::npos);
  const std::string done = progressLine("a", 10, 10, 1, progressLayout(1, 80), 80);
  EXPECT_NE(done.find("[####################]  10 B / 10 B  10 B/s"), std::string::npos) << done;
  EXPECT_EQ(done.find("left"), std::string::npos);
  // an empty file is complete at once
  EXPECT_NE(progressLine("e", 0, 0, 0, progressLayout(1, 80), 80).find("[####################]"), std::string::npos);
}

TEST(ProgressLayout, OnANarrowLineTheBarThenTheNameGiveWay) {
  // The bar drops from 20 to 10 cells before the name is shortened: 60 columns of name in a width
  // of 100 get 40 beside a bar of 10. The bar keeps its 10 cells even when the line is no wider
  // than that.
  const struct {
    std::size_t longest, width, name, bar;
  } cases[] = {
      {5, 119, 5, 20},  {38, 119, 38, 20}, {60, 100, 40, 10},
      {38, 59, 8, 10},  {7, 59, 7, 10},    {0, 10, 0, 10},
  };
  for (const auto& c : cases) {
    const ProgressLayout layout = progressLayout(c.longest, c.width);
    EXPECT_EQ(layout.name, c.name) << c.longest << " in " << c.width;
    EXPECT_EQ(layout.bar, c.bar) << c.longest << " in " << c.width;
  }
}

TEST(ProgressLine, TheBarStaysPutAndTheFiguresAreNeverCut) {
  for (const std::size_t width : {59u, 79u, 119u}) {
    // One layout, made for the longer name, serves both files; this is what keeps the bar in one
    // column.
    const ProgressLayout layout = progressLayout(progressNameWidth("release-artifact-linux-amd64.tar.gz"), width);
    std::size_t bar = std::string::npos;
    for (const char* name : {"big.bin", "release-artifact-linux-amd64.tar.gz"}) {
      for (const std::uint64_t done : {0ull, 30ull << 20, 60ull << 20}) {
        const std::string line = progressLine(name, done, 60ull << 20, 3.0, layout, width);
        // Measured in display columns, not bytes, because the ellipsis of a shortened name takes
        // several bytes but one column.
        const std::size_t at = base::displayWidth(line.substr(0, line.find(" [")));
        if (bar == std::string::npos) bar = at;
        EXPECT_EQ(at, bar) << line;
        EXPECT_NE(line.find(base::formatBytes(done) + " / 60.0 MiB"), std::string::npos) << line;
        // A wider line would wrap, and a carriage return could then no longer take the cursor back
        // to its start.
        EXPECT_LE(base::displayWidth(line), width) << line;
      }
    }
  }
}

TEST(ProgressLine, ANameIsCutToItsColumnAndShownWithoutItsControlCharacters) {
  const std::string name = "very-long-name-\x1b[2J-of-a-file.tar.gz";
  const std::string wide = progressLine(name, 1, 2, 1, progressLayout(progressNameWidth(name), 100), 100);
  EXPECT_EQ(wide.find('\x1b'), std::string::npos) << wide;
  EXPECT_EQ(wide.rfind("very-long-name-^[[2J-of-a-file.tar.gz [", 0), 0u) << wide;
  // At 75 columns the name gets 15: 14 characters and the ellipsis.
  const std::string narrow = progressLine(name, 1, 2, 1, progressLayout(progressNameWidth(name), 75), 75);
  EXPECT_EQ(narrow.rfind("very-long-name\u2026 [", 0), 0u) << narrow;
}

TEST(ProgressBar, RedrawsInPlaceAtMostTenTimesASecondAndGivesWayToTheDoneLine) {
  std::ostringstream out;
  auto now = std::chrono::steady_clock::time_point{};
  // The clock returns `now`, so time moves only when the test advances it.
  ProgressBar bar(out, "f", 100, 60, [&] { return now; });
  bar.update(10);
  now += std::chrono::milliseconds(50);
  bar.update(20);  // too soon: not drawn
  now += std::chrono::milliseconds(60);
  // 110 ms after the first drawing, past the 100 ms spacing that held back the update at 50 ms.
  bar.update(30);
  bar.update(100);  // the end is always drawn
  bar.finish();
  const std::string text = out.str();
  std::size_t draws = 0;
  for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1)) ++draws;
  EXPECT_EQ(draws, 4u) << text;  // three drawings and the erasing
  EXPECT_EQ(text.find("20 B /"), std::string::npos);
  // finish() returns to the line start and erases it without a newline, leaving the line free for
  // the next message.
  EXPECT_EQ(text.substr(text.size() - 4), "\r\x1b[K");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 0);
}

TEST(ProgressBar, AFailedTransferLeavesItsBarAndEndsTheLine) {
  std::ostringstream out;
  auto now = std::chrono::steady_clock::time_point{};
  ProgressBar bar(out, "f", 100, 60, [&] { return now; });
  bar.update(40);
  bar.stop();
  bar.finish();  // nothing more once stopped
  const std::string text = out.str();
  EXPECT_NE(text.rfind("40 B / 100 B"), std::string::npos) << text;
  // stop() keeps the last drawing and adds the newline that finish() would omit. The erase code
  // before it ends the drawing and clears leftovers of a longer earlier line.
  EXPECT_EQ(text.substr(text.size() - 4), "\x1b[K\n");
}

}  // namespace
}  // namespace vorl::cli
