/*
 * Checks SourceViewBuffer over a SourceView widget: loading and reading back keeps a page's bytes
 * as they were, positions are byte offsets in which CR LF counts as two, and inserts and
 * replacements go onto the view's undo stack. Each case builds a fresh view and buffer so nothing
 * carries over between them.
 */
#include "editor/ui/source_view.h"

#include <gtest/gtest.h>

#include <string>

namespace quillcart::editor {
namespace {

// The page's bytes must survive the trip through the widget: the automation
// copies and saves what the buffer gives back.
TEST(SourceViewBufferTest, KeepsTheBytesOfAPage) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"CR LF line ends", "<p>\r\n<b>x</b>\r\n"},
      {"LF line ends", "<p>\n</p>\n"},
      {"Windows-1252 characters", "Caf\xe9 \x80 \x93quoted\x94"},
      {"no line end", "<p>"},
      {"CR LF at the end only", "<p>\r\n"},
  };
  for (const Case& c : cases) {
    SourceView view;
    SourceViewBuffer buffer(&view);
    buffer.Load(c.text);
    EXPECT_EQ(buffer.Text(), c.text) << c.name;
    EXPECT_FALSE(buffer.Modified()) << c.name;
  }
}

TEST(SourceViewBufferTest, PositionsCountTheBytesOfThePage) {
  SourceView view;
  SourceViewBuffer buffer(&view);
  buffer.Load("ab\r\ncd\r\nef");
  // Offset 8 is just past "ab\r\ncd\r\n", at the start of "ef".
  buffer.SetCursor(8);
  EXPECT_EQ(buffer.Cursor(), 8u);
  buffer.InsertAtCursor("X\r\nY");
  EXPECT_EQ(buffer.Text(), "ab\r\ncd\r\nX\r\nYef");
  // 8 plus the 4 inserted bytes of "X\r\nY" gives 12.
  EXPECT_EQ(buffer.Cursor(), 12u);
  // Bytes 4 to 8 are "cd\r\n", which become "-".
  buffer.Replace(4, 8, "-");
  EXPECT_EQ(buffer.Text(), "ab\r\n-X\r\nYef");

  SourceView lf_view;
  SourceViewBuffer lf(&lf_view);
  lf.Load("ab\ncd\n");
  lf.SetCursor(3);
  // The inserted CR LF is stored as LF to match the page.
  lf.InsertAtCursor("X\r\n");
  EXPECT_EQ(lf.Text(), "ab\nX\ncd\n") << "a page with LF line ends keeps them";
}

TEST(SourceViewBufferTest, InsertAndReplaceAreUndoableEdits) {
  SourceView view;
  SourceViewBuffer buffer(&view);
  buffer.Load("<body></body>");
  buffer.SetCursor(6);
  const std::string inserted = "<!--webbot bot=\"zovshop\" -->\r\n<form></form>";
  buffer.InsertAtCursor(inserted);
  EXPECT_EQ(buffer.Text(), "<body><!--webbot bot=\"zovshop\" -->\r\n<form></form></body>");
  EXPECT_TRUE(buffer.Modified());
  EXPECT_EQ(buffer.Cursor(), 6u + inserted.size()) << "the insertion point ends after the insertion";
  buffer.Replace(6, 6 + inserted.size(), "<p>");
  EXPECT_EQ(buffer.Text(), "<body><p></body>");
  // One undo for the insert and one for the replace.
  view.undo();
  view.undo();
  EXPECT_EQ(buffer.Text(), "<body></body>");
  EXPECT_FALSE(buffer.Modified()) << "undoing every edit is the loaded page again";
}

}  // namespace
}  // namespace quillcart::editor
