/*
 * Checks HelpSystem's lookup. LoadText or LoadFile fills its lines, and HelpText(number, text)
 * finds the line that starts with that number and a colon, turning each '|' into CRLF. Lines
 * starting with '*' are dropped, and a failed lookup leaves the caller's string untouched.
 */
#include "services/help_system.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "quillcart_test_paths.h"

namespace quillcart {
namespace {

TEST(HelpSystemText, LooksUpByNumberAtLineStart) {
  HelpSystem help;
  help.LoadText("* a remark\r\n122:First|Second\r\n12:Other\r\n");
  std::string text;
  ASSERT_TRUE(help.HelpText(122, text));
  EXPECT_EQ(text, "First\r\nSecond");
  ASSERT_TRUE(help.HelpText(12, text));
  EXPECT_EQ(text, "Other");
  text = "unchanged";
  // "2:" occurs inside both "122:" and "12:", so this failure shows that a key only matches from
  // the start of a line.
  EXPECT_FALSE(help.HelpText(2, text));
  EXPECT_EQ(text, "unchanged");
}

TEST(HelpSystemText, CommentsGoAndEmptyLinesStay) {
  HelpSystem help;
  help.LoadText("*one\n*two\n5:a|b\n\n6:c:d\n");
  // The two '*' lines go while the empty line between 5 and 6 stays, which leaves three lines.
  ASSERT_EQ(help.lines().size(), 3u);
  std::string text;
  ASSERT_TRUE(help.HelpText(5, text));
  EXPECT_EQ(text, "a\r\nb");
  ASSERT_TRUE(help.HelpText(6, text));
  EXPECT_EQ(text, "c:d");  // only the key's colon goes
}

TEST(HelpSystemText, MissingFileGivesNoTexts) {
  HelpSystem help;
  help.LoadText("1:x");
  // A failed load must also discard what the earlier LoadText put in.
  EXPECT_FALSE(help.LoadFile("/nonexistent/help.zov"));
  std::string text;
  EXPECT_FALSE(help.HelpText(1, text));
}

// The shipped help file has a text for every number the button dialogs use.
TEST(HelpSystemText, ShippedFileCoversTheButtonDialogs) {
  HelpSystem help;
  ASSERT_TRUE(help.LoadFile(std::string(QUILLCART_SOURCE_DIR) + "/data/help.zov"));
  for (int number = 1; number <= 36; ++number) {
    if (number == 14) continue;  // not used by any control
    std::string text;
    EXPECT_TRUE(help.HelpText(number, text)) << number;
    EXPECT_FALSE(text.empty()) << number;
  }
}

}  // namespace
}  // namespace quillcart
