/*
 * Tests that ConvertPage turns purchase, get-orders and view-cart forms between two markings:
 * start and end comments built with kFolder (Fp) or a bare tag named after the component (Dw).
 * Each parameterised page is converted with a scripted prompter answering Yes to the confirmation.
 * The result is checked three ways: against a fixed expected page, against a second Dreamweaver
 * pass, and against the reference pipeline of stripping markers, wrapping and rewriting legacy
 * endpoints. Other tests cover a declined question, the buffer-size limit, RemoveQuotedTags, the
 * 1-based positions from FindEnclosingForm, and random pages run through both the fast and the
 * reference strip and wrap routines.
 */
#include "storefront/page_convert.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "services/endpoints.h"
#include "tests/storefront/convert_reference.h"
#include "tests/support/scripted_prompts.h"

namespace quillcart {
namespace {

using testing::ScriptedPrompter;

// Passed both to FrontPageStartComment and to every ConvertPage call, so expected start comments
// and produced ones are built from the same folder.
const std::string kFolder = "/opt/quillcart/lib/";

// The default action already uses the current address, so RewriteLegacyEndpoints should leave it
// as it is. The submit named additem is what every case expects to be marked as zovpur.
std::string PurchaseForm(const std::string& action = "http://" + CurrentOrderText()) {
  return "<form method=\"POST\" action=\"" + action +
         "\">\r\n<input type=\"submit\" name=\"additem\" value=\"Buy\">"
         "<input type=\"hidden\" name=\"sku\" value=\"B1\"></form>";
}

// The getorders submit plus the hidden zovaction input is expected to be marked zovgetorder. Its
// action is DefaultRetrieveEndpoint(), which KeyInTheActionAddressStillWrapsTheWholeForm relies
// on.
std::string GetOrdersForm() {
  return "<form method=\"POST\" action=\"" + DefaultRetrieveEndpoint() +
         "\">\r\n<input type=\"submit\" name=\"getorders\" value=\"Retrieve Orders\">"
         "<input type=\"hidden\" name=\"zovaction\" value=\"getorders\"></form>";
}

// The caption keeps the three forms of kThreeCarts apart, so a wrapper placed around the wrong
// form shows in the diff. The submit named openshopcart is expected to map to zovshop.
std::string ViewCartForm(const std::string& caption) {
  return "<form method=\"POST\" action=\"" + DefaultOrderEndpoint() +
         "\"><input type=\"submit\" name=\"openshopcart\" value=\"" + caption + "\"></form>";
}

// No line break separates the comments from the form, which is why
// FrontPageAgainDropsLineBreaksAfterComments expects the CRLFs of its input to vanish.
std::string Fp(const std::string& component, const std::string& form) {
  return FrontPageStartComment(component, kFolder) + form + FrontPageEndComment(component);
}

// For example, Dw("zovpur", f) gives "<zovpur>" + f + "</zovpur>".
std::string Dw(const std::string& component, const std::string& form) {
  return "<" + component + ">" + form + "</" + component + ">";
}

// The menu program's own variant of the get-orders comments.
std::string MenuGetOrders(const std::string& form) {
  // Each webbot comment is followed by CRLF. MenuGetOrdersToDreamweaver expects both comments and
  // their line breaks to go, leaving only the zovgetorder tags.
  return "<!--webbot bot=\"zovgetorder\" startspan CLIENTSIDE PREVIEW=\"&lt;img border=0 "
         "src=&quot;C:\\WINDOWS\\zovgetorders.gif&quot;&gt;\" -->\r\n" +
         form + "<!--webbot bot=\"zovgetorder\" endspan -->\r\n";
}

// name becomes the test-name suffix through the lambda closing INSTANTIATE_TEST_SUITE_P. editor is
// passed unchanged to ConvertPage, and the cases use "fp", "dw", "none" and "FP".
struct ConvertCase {
  const char* name;
  std::string page;
  std::string editor;
  std::string expected;
};

class ConvertTest : public ::testing::TestWithParam<ConvertCase> {
 protected:
  // The page is taken by value, so the caller's copy is untouched. Each call queues its own Yes,
  // which lets one test convert twice. A result other than kConverted fails the check, but the
  // page is still returned.
  std::string Convert(std::string page, const std::string& editor) {
    prompts_.ExpectMessage("Do you want to convert this file now?", PromptAnswer::kYes);
    EXPECT_EQ(ConvertPage(page, editor, kFolder, kPageBufferSize - 1), ConvertOutcome::kConverted);
    return page;
  }
  // A fresh prompter per test, so shown().at(0) in Converts is the confirmation of the only call.
  ScriptedPrompter prompts_;
};

TEST_P(ConvertTest, Converts) {
  const ConvertCase& c = GetParam();
  EXPECT_EQ(Convert(c.page, c.editor), c.expected);
  // The same caption is expected whatever the case's editor, "fp" and "none" included.
  EXPECT_EQ(prompts_.shown().at(0).caption, "Convert to Dreamweaver");
}

// Every case's input is converted to "dw", whatever its own editor, and converting that output
// again must change nothing.
TEST_P(ConvertTest, ConvertingTheResultToDreamweaverIsStable) {
  const std::string once = Convert(GetParam().page, "dw");
  EXPECT_EQ(Convert(once, "dw"), once);
}

// Only lower-case "fp" and "dw" wrap, so "FP" and "none" only strip markers before the endpoint
// rewrite. CapitalEditorStripsAndAddsNothing shows "FP" removing both kinds of marking.
TEST_P(ConvertTest, MatchesThePlainConversion) {
  const ConvertCase& c = GetParam();
  std::string plain = c.page;
  reference::StripButtonMarkers(plain);
  if (c.editor == "fp" || c.editor == "dw") reference::Wrap(plain, c.editor == "fp", kFolder);
  RewriteLegacyEndpoints(plain);
  EXPECT_EQ(Convert(c.page, c.editor), plain);
}

// Each form is expected to get its own zovshop wrapper, so conversion has to carry on after each
// form rather than span from the first form to the last.
const std::string kThreeCarts = "<p>" + ViewCartForm("A") + "</p><p>" + ViewCartForm("B") +
                                "</p>" + ViewCartForm("C");

// Points pinned by the cases: a form at offset 0 is wrapped; bot names in single quotes and upper
// case are recognised; webbot comments for zovshiptext and zovshipcontrol stay byte for byte under
// both editors; legacy addresses in any letter case, in form actions and links, become current
// ones; a page with no buttons is unchanged.
INSTANTIATE_TEST_SUITE_P(
    Pages, ConvertTest,
    ::testing::Values(
        ConvertCase{"DreamweaverPurchaseToFrontPage",
                    "<p>Mugs</p>" + Dw("zovpur", PurchaseForm()) + "<p>end</p>", "fp",
                    "<p>Mugs</p>" + Fp("zovpur", PurchaseForm()) + "<p>end</p>"},
        ConvertCase{"MenuGetOrdersToDreamweaver", "<p>x</p>" + MenuGetOrders(GetOrdersForm()) + "<p>y</p>",
                    "dw", "<p>x</p>" + Dw("zovgetorder", GetOrdersForm()) + "<p>y</p>"},
        ConvertCase{"FrontPageAgainDropsLineBreaksAfterComments",
                    FrontPageStartComment("zovpur", kFolder) + "\r\n" + PurchaseForm() +
                        FrontPageEndComment("zovpur") + "\r\n<p>next</p>",
                    "fp", Fp("zovpur", PurchaseForm()) + "<p>next</p>"},
        ConvertCase{"ThreeViewCartForms", kThreeCarts, "dw",
                    "<p>" + Dw("zovshop", ViewCartForm("A")) + "</p><p>" +
                        Dw("zovshop", ViewCartForm("B")) + "</p>" + Dw("zovshop", ViewCartForm("C"))},
        ConvertCase{"KeyInTheActionAddressStillWrapsTheWholeForm", GetOrdersForm(), "fp",
                    Fp("zovgetorder", GetOrdersForm())},
        ConvertCase{"FormAtTheFirstCharacter", PurchaseForm() + "\r\n" + GetOrdersForm(), "dw",
                    Dw("zovpur", PurchaseForm()) + "\r\n" + Dw("zovgetorder", GetOrdersForm())},
        ConvertCase{"LegacyAddressesAnyCase",
                    PurchaseForm("http://" + FoldCase(LegacyOrderText())) + "<a href=\"https://" +
                        LegacyAdminText() + "?x\">admin</a>",
                    "none",
                    PurchaseForm("http://" + CurrentOrderText()) + "<a href=\"https://" +
                        CurrentAdminText() + "?x\">admin</a>"},
        ConvertCase{"CapitalEditorStripsAndAddsNothing",
                    Dw("zovshop", ViewCartForm("A")) + Fp("zovpur", PurchaseForm()), "FP",
                    ViewCartForm("A") + PurchaseForm()},
        ConvertCase{"SingleQuotedComponentNames",
                    "<!--webbot bot='ZOVSHOP' startspan -->" + ViewCartForm("A") +
                        "<!--webbot bot='zovshop' endspan -->",
                    "dw", Dw("zovshop", ViewCartForm("A"))},
        ConvertCase{"CheckoutPlaceholdersStay",
                    "<strong><!--webbot bot='zovshiptext' startspan preview='[Shipping Text]' "
                    "--><!--webbot bot='zovshiptext' endspan --></strong><!--webbot "
                    "bot='zovshipcontrol' startspan preview='x' --><!--webbot bot='zovshipcontrol' "
                    "endspan -->",
                    "fp",
                    "<strong><!--webbot bot='zovshiptext' startspan preview='[Shipping Text]' "
                    "--><!--webbot bot='zovshiptext' endspan --></strong><!--webbot "
                    "bot='zovshipcontrol' startspan preview='x' --><!--webbot bot='zovshipcontrol' "
                    "endspan -->"},
        ConvertCase{"CheckoutPlaceholdersStayForDreamweaver",
                    "<!--webbot bot='zovshipcontrol' startspan preview='x' -->"
                    "<!--webbot bot='zovshipcontrol' endspan -->",
                    "dw",
                    "<!--webbot bot='zovshipcontrol' startspan preview='x' -->"
                    "<!--webbot bot='zovshipcontrol' endspan -->"},
        ConvertCase{"NoButtons", "<html><body>plain</body></html>", "fp",
                    "<html><body>plain</body></html>"}),
    [](const auto& info) { return std::string(info.param.name); });

// This shorter message text and the full question queued in ConvertTest are the same prompt.
TEST(ConvertPageTest, NoLeavesThePageUnchanged) {
  ScriptedPrompter prompts;
  prompts.ExpectMessage("convert this file now", PromptAnswer::kNo);
  std::string page = Dw("zovpur", PurchaseForm());
  EXPECT_EQ(ConvertPage(page, "fp", kFolder, kPageBufferSize - 1), ConvertOutcome::kDeclined);
  EXPECT_EQ(page, Dw("zovpur", PurchaseForm()));
  // A declined question returns kDeclined, leaves the page byte for byte, and was offered with
  // Yes/No buttons.
  EXPECT_EQ(prompts.shown().at(0).buttons, PromptButtons::kYesNo);
}

TEST(ConvertPageTest, APageThatWouldNotFitIsRefusedUnchanged) {
  ScriptedPrompter prompts;
  prompts.ExpectMessage("convert this file now", PromptAnswer::kYes);
  prompts.ExpectMessage("does not fit");
  std::string page;
  while (page.size() < kPageBufferSize - 1 - 500) page += PurchaseForm() + "\r\n";
  // Purchase forms fill the page to within 500 characters of the limit, then spaces bring it to
  // exactly kPageBufferSize - 1. The input fits, but marking every form would push it past the
  // limit.
  page.append(kPageBufferSize - 1 - page.size(), ' ');
  const std::string before = page;
  // The refusal comes after Yes: a second prompt saying "does not fit", captioned Error, with the
  // page left as it was.
  EXPECT_EQ(ConvertPage(page, "fp", kFolder, kPageBufferSize - 1), ConvertOutcome::kTooLarge);
  EXPECT_EQ(page, before);
  EXPECT_EQ(prompts.shown().at(1).caption, "Error");
}

// A page already past the buffer is refused before anything is asked: a cut
// page would lose its end.
TEST(ConvertPageTest, APageLongerThanTheBufferIsRefusedBeforeTheQuestion) {
  ScriptedPrompter prompts;
  prompts.ExpectMessage("longer than 499999 characters");
  std::string page = Dw("zovpur", PurchaseForm());
  // Padding to kPageBufferSize characters puts the page one past the kPageBufferSize - 1 limit it
  // is converted with.
  page.append(kPageBufferSize - page.size(), ' ');
  const std::string before = page;
  EXPECT_EQ(ConvertPage(page, "fp", kFolder, kPageBufferSize - 1), ConvertOutcome::kTooLarge);
  EXPECT_EQ(page, before);
  // The first and only prompt checked is the Error, so the confirmation was never shown.
  EXPECT_EQ(prompts.shown().at(0).caption, "Error");
}

TEST(ConvertPageTest, ExactlyFullBufferFits) {
  ScriptedPrompter prompts;
  prompts.ExpectMessage("convert this file now", PromptAnswer::kYes);
  std::string page = Dw("zovpur", PurchaseForm());
  std::string converted = Fp("zovpur", PurchaseForm());
  // The limit equals the converted length, so a result that fills the buffer exactly is accepted:
  // the bound is inclusive.
  EXPECT_EQ(ConvertPage(page, "fp", kFolder, converted.size()), ConvertOutcome::kConverted);
  EXPECT_EQ(page, converted);
}

struct RemoveCase {
  const char* name;
  std::string text;
  std::string expected;
};

class RemoveQuotedTagsTest : public ::testing::TestWithParam<RemoveCase> {};

// As the cases show, every tag holding the quoted name in any letter case is removed, together
// with a CRLF or LF that follows it: "a<x 'zovpur'>\r\nb<y \"ZovPur\">\nc" becomes "abc".
TEST_P(RemoveQuotedTagsTest, Removes) {
  std::string text = GetParam().text;
  RemoveQuotedTags(text, "zovpur");
  EXPECT_EQ(text, GetParam().expected);
}

// If a quoted name has no '<' before it, or the tag has no '>', everything stops and later tags
// stay. The '<' before the quote is matched with the first '>' after it, so "<b>" alone goes. In
// JoinedByARemoval, removing the inner tag joins "<a 'zov" and "pur'>" into a new tag, which is
// then removed too.
INSTANTIATE_TEST_SUITE_P(
    Conversion, RemoveQuotedTagsTest,
    ::testing::Values(
        RemoveCase{"DoubleThenSingle", "a<x 'zovpur'>\r\nb<y \"ZovPur\">\nc", "abc"},
        RemoveCase{"NoOpeningBracketEndsTheWork", "\"zovpur\"<x \"zovpur\">", "\"zovpur\"<x \"zovpur\">"},
        RemoveCase{"NoClosingBracketEndsTheWork", "<p>x</p><x \"zovpur\"", "<p>x</p><x \"zovpur\""},
        RemoveCase{"BracketBeforeTheQuoteIsTakenFirst", "<b>x \"zovpur\"", "x \"zovpur\""},
        RemoveCase{"JoinedByARemoval", "<a 'zov<b 'zovpur'>pur'>", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindEnclosingFormTest, Positions) {
  const std::string text = "<form a>additem</form>xx<FORM>additem</FORM>";
  int from = 0, to = 0;
  // The name is matched in any letter case. The search starts at position 1.
  ASSERT_TRUE(FindEnclosingForm(text, "ADDITEM", 1, from, to));
  EXPECT_EQ(from, 1);
  // Positions are 1-based: "<form a>additem</form>" spans indexes 0 to 21, so from is 1 and to is
  // 23, one past its end. substr(from - 1, to - from) recovers the form.
  EXPECT_EQ(to, 23);
  // Resuming at the previous to finds the upper-case form at indexes 24 to 43, so from is 25 and
  // to is 45.
  ASSERT_TRUE(FindEnclosingForm(text, "additem", to, from, to));
  EXPECT_EQ(text.substr(from - 1, to - from), "<FORM>additem</FORM>");
  // After the last form, from a start past the text, or with either form tag missing, the result
  // is false.
  EXPECT_FALSE(FindEnclosingForm(text, "additem", to, from, to));
  EXPECT_FALSE(FindEnclosingForm(text, "additem", 1000, from, to));
  EXPECT_FALSE(FindEnclosingForm("additem</form>", "additem", 1, from, to));
  EXPECT_FALSE(FindEnclosingForm("<form>additem", "additem", 1, from, to));
}

// The letters "form" in text around and inside the form are not its tags.
TEST(FindEnclosingFormTest, OnlyFormTagsBoundTheForm) {
  const std::string form =
      "<form method=\"POST\"><input type=\"hidden\" name=\"merchantname\" value=\"Uniform Supply\">"
      "<input type=\"hidden\" name=\"description\" value=\"Formal shirt\">"
      "<input type=\"submit\" name=\"additem\" value=\"Buy\"><p>information</p></form>";
  const std::string page = "<p>Format</p>" + form + "<p>Uniform</p>";
  int from = 0, to = 0;
  ASSERT_TRUE(FindEnclosingForm(page, "additem", 1, from, to));
  EXPECT_EQ(page.substr(from - 1, to - from), form);

  std::string wrapped = page;
  // The same span is what WrapButtonsForDreamweaver marks; the surrounding text keeps its "Format"
  // and "Uniform".
  WrapButtonsForDreamweaver(wrapped);
  EXPECT_EQ(wrapped, "<p>Format</p><zovpur>" + form + "</zovpur><p>Uniform</p>");
}

// Random pages built from the pieces conversion reacts to, compared with
// the plain conversion.
TEST(ConvertEquivalenceTest, RandomPagesMatchThePlainConversion) {
  // Fragments such as "\"zov" + "pur\"" and "<zov" + "pur>" form quoted names and tags only when
  // drawn next to each other. Near-miss tags like "<formal>", "</forms>" and "</FORM >" probe tag
  // matching.
  const std::vector<std::string> pieces = {
      "<form method=post>", "</form>", "additem", "getorders", "openshopcart", "\"zovpur\"",
      "'zovshop'", "\"ZOVGETORDER\"", "<zovpur>", "</zovshop>", "<!--webbot bot=\"zovpur\" x -->",
      "<", ">", "\"", "'", "\r\n", "form", "x", "\"zov", "pur\"", "'zovpur'", "<zov", "pur>",
      "<FORM>", "</FORM >", "<formal>", "</forms>", "Uniform", "/"};
  // The fixed seed makes the 3000 pages the same on every run, so a failure repeats, and the
  // failing page is printed with the assertion.
  std::mt19937 random(1234);
  for (int round = 0; round < 3000; ++round) {
    std::string page;
    // From 0 to 39 pieces, so the empty page is among those tried.
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) page += pieces[random() % pieces.size()];
    std::string fast = page, plain = page;
    // Stripping is compared first, then wrapping runs on the stripped text. ASSERT stops at the
    // first page where they differ.
    StripButtonMarkers(fast);
    reference::StripButtonMarkers(plain);
    ASSERT_EQ(fast, plain) << page;
    // Even rounds wrap for FrontPage and odd rounds for Dreamweaver, 1500 pages each.
    const bool front_page = round % 2 == 0;
    if (front_page) {
      WrapButtonsForFrontPage(fast, kFolder);
    } else {
      WrapButtonsForDreamweaver(fast);
    }
    reference::Wrap(plain, front_page, kFolder);
    ASSERT_EQ(fast, plain) << page;
  }
}

}  // namespace
}  // namespace quillcart
