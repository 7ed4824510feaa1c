/*
 * Tests the webbot comment markup: FindComponents finds each span from a startspan comment to the
 * endspan comment of the same bot, ComponentAttributes reads the start comment's attributes and
 * gives the HTML between the two comments as S-HTML, WriteComponent builds such markup, and
 * PreviewPage swaps every span for its preview. Keys are looked up in any letter case, and values
 * come back with HTML entities decoded.
 */
#include "editor/component_markup.h"

#include <gtest/gtest.h>

#include <string>

namespace quillcart::editor {
namespace {

// The body most cases wrap; it contains no webbot comment of its own.
const std::string kForm = "<form action=\"x\"><input type=\"submit\"></form>";

// One parameter: markup as a writer emits it, and the name, HTML and preview that must be read
// back from it.
struct MarkupCase {
  const char* name;
  std::string page;
  const char* component;
  std::string html;
  std::string preview;
};

// The variants the product writes, and the letter case and quoting others use.
class FindComponentsTest : public ::testing::TestWithParam<MarkupCase> {};

// The markup sits after "<p>before</p>", 13 bytes, so the span must begin at offset 13 and end
// right after the endspan comment, with neither paragraph inside; keys are looked up in a case
// other than the one written.
TEST_P(FindComponentsTest, FindsNameHtmlAndPreview) {
  const MarkupCase& c = GetParam();
  const std::string page = "<p>before</p>" + c.page + "<p>after</p>";
  std::vector<ComponentSpan> spans = FindComponents(page);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].name, c.component);
  EXPECT_EQ(spans[0].begin, 13u);
  EXPECT_EQ(spans[0].end, 13u + c.page.size());
  AttributeDictionary attributes = ComponentAttributes(page, spans[0]);
  ASSERT_NE(attributes.Find("S-HTML"), nullptr);
  EXPECT_EQ(*attributes.Find("s-html"), c.html);
  ASSERT_NE(attributes.Find("preview"), nullptr);
  EXPECT_EQ(*attributes.Find("Preview"), c.preview);
}

// Each case is named through the lambda, so its name must be a valid test name. The cases cover
// double and single quotes, CLIENTSIDE before startspan, after it or last, an empty body, a
// preview holding raw angle brackets inside single quotes, and upper-case keywords with "-->"
// inside a quoted value, which must not end the comment; a CR LF after the start comment stays
// part of the HTML.
INSTANTIATE_TEST_SUITE_P(
    Writers, FindComponentsTest,
    ::testing::Values(
        MarkupCase{"toolbar_purchase",
                   "<!--webbot bot=\"zovpur\" CLIENTSIDE startspan PREVIEW=\"&lt;img border=0 "
                   "src=&quot;C:\\WINDOWS\\zovpurchase.gif&quot;&gt;\" -->\r\n" + kForm +
                       "<!--webbot bot=\"zovpur\" endspan -->",
                   "zovpur", "\r\n" + kForm, "<img border=0 src=\"C:\\WINDOWS\\zovpurchase.gif\">"},
        MarkupCase{"toolbar_view_cart",
                   "<!--webbot bot=\"zovshop\" startspan CLIENTSIDE PREVIEW=\"&lt;b&gt;View&lt;/b&gt;\" -->" +
                       kForm + "<!--webbot bot=\"zovshop\" endspan -->",
                   "zovshop", kForm, "<b>View</b>"},
        MarkupCase{"conversion_clientside_last",
                   "<!--webbot bot=\"zovgetorder\" startspan PREVIEW=\"&lt;img src=&quot;/d/zovgetorders.gif&quot;&gt;\" "
                   "clientside -->" + kForm + "<!--webbot bot=\"zovgetorder\" endspan -->",
                   "zovgetorder", kForm, "<img src=\"/d/zovgetorders.gif\">"},
        MarkupCase{"checkout_single_quotes",
                   "<!--webbot bot='zovshiptext' startspan preview='<img border=0 src=\"W\\zovshiptext.gif\">' -->"
                   "<!--webbot bot='zovshiptext' endspan -->",
                   "zovshiptext", "", "<img border=0 src=\"W\\zovshiptext.gif\">"},
        MarkupCase{"checkout_text_preview",
                   "<!--webbot bot='zovshipcontrol' startspan preview='[Shipping Control]' -->"
                   "<!--webbot bot='zovshipcontrol' endspan -->",
                   "zovshipcontrol", "", "[Shipping Control]"},
        MarkupCase{"upper_case_and_comment_end_in_a_value",
                   "<!--WEBBOT BOT='ZOVPUR' STARTSPAN PREVIEW='a --> b' -->" + kForm +
                       "<!-- WebBot bot=\"zovpur\" EndSpan -->",
                   "ZOVPUR", kForm, "a --> b"}),
    [](const ::testing::TestParamInfo<MarkupCase>& info) { return std::string(info.param.name); });

// Rejected in turn: a start without an end, an end without a start, an end naming another bot,
// "webbotbot" with no space, a quoted value never closed, and comments with no bot attribute.
TEST(ComponentMarkupTest, IncompleteOrForeignCommentsAreNoComponents) {
  const char* pages[] = {
      "<!--webbot bot=\"zovpur\" startspan --><form></form>",
      "<form></form><!--webbot bot=\"zovpur\" endspan -->",
      "<!--webbot bot=\"zovpur\" startspan --><!--webbot bot=\"zovshop\" endspan -->",
      "<!-- a comment --><!--webbotbot=\"x\" startspan --><!--webbotbot=\"x\" endspan -->",
      "<!--webbot bot=\"zovpur\" startspan PREVIEW=\"never closed -->x<!--webbot bot=\"zovpur\" endspan -->",
      "<!--webbot startspan --><!--webbot endspan -->",
  };
  for (const char* page : pages) EXPECT_TRUE(FindComponents(page).empty()) << page;
}

// ComponentAt finds the span holding a byte offset over half-open ranges: a span's last byte is
// inside it, the byte at its end is not, and an offset at the page's end matches nothing.
TEST(ComponentMarkupTest, ComponentsFollowEachOtherAndAreFoundByPosition) {
  const std::string a = "<!--webbot bot=\"zovshop\" startspan -->A<!--webbot bot=\"zovshop\" endspan -->";
  const std::string b = "<!--webbot bot='zovpur' startspan -->B<!--webbot bot='zovpur' endspan -->";
  const std::string page = a + "<br>" + b;
  std::vector<ComponentSpan> spans = FindComponents(page);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(ComponentAt(spans, 0)->name, "zovshop");
  EXPECT_EQ(ComponentAt(spans, a.size() - 1)->name, "zovshop");
  EXPECT_EQ(ComponentAt(spans, a.size()), nullptr) << "the <br> between them";
  EXPECT_EQ(ComponentAt(spans, page.size() - 1)->name, "zovpur");
  EXPECT_EQ(ComponentAt(spans, page.size()), nullptr);
}

// Set keeps a key's first spelling while a later Set of the same key in another case replaces its
// value, so CLIENTSIDE ends up empty and is written as a bare key. The S-HTML entry is not written
// as an attribute: the HTML argument goes between the comments and reads back as S-HTML, and the
// preview is escaped on writing and decoded on reading.
TEST(ComponentMarkupTest, WrittenComponentsReadBackWithTheirAttributes) {
  AttributeDictionary attributes;
  attributes.Set("CLIENTSIDE", "x");
  attributes.Set("S-HTML", "ignored: the HTML is written between the comments");
  attributes.Set("ClientSide", "");
  attributes.Set("PREVIEW", "<img src=\"a.gif\">");
  const std::string markup = WriteComponent("zovpur", attributes, kForm);
  EXPECT_EQ(markup,
            "<!--webbot bot=\"zovpur\" startspan CLIENTSIDE PREVIEW=\"&lt;img src=&quot;a.gif&quot;&gt;\" -->" +
                kForm + "<!--webbot bot=\"zovpur\" endspan -->")
      << "a key keeps its first spelling; an empty value is the bare key";
  std::vector<ComponentSpan> spans = FindComponents(markup);
  ASSERT_EQ(spans.size(), 1u);
  AttributeDictionary read = ComponentAttributes(markup, spans[0]);
  EXPECT_EQ(*read.Find("S-HTML"), kForm);
  EXPECT_EQ(*read.Find("PREVIEW"), "<img src=\"a.gif\">");
  EXPECT_EQ(*read.Find("clientside"), "");
}

// Each span becomes its decoded preview, or its bot name in brackets and bold when it has none,
// and the text outside the spans stays as it was.
TEST(ComponentMarkupTest, PreviewShowsEachComponentsPreviewOrName) {
  const std::string page =
      "<p>x</p><!--webbot bot=\"zovpur\" startspan PREVIEW=\"&lt;b&gt;Buy&lt;/b&gt;\" -->" + kForm +
      "<!--webbot bot=\"zovpur\" endspan --><!--webbot bot='zovshop' startspan -->" + kForm +
      "<!--webbot bot='zovshop' endspan --><p>y</p>";
  EXPECT_EQ(PreviewPage(page), "<p>x</p><b>Buy</b><b>[zovshop]</b><p>y</p>");
}

}  // namespace
}  // namespace quillcart::editor
