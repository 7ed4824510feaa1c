#include <gtest/gtest.h>

#include <string>

#include "services/library_state.h"
#include "services/text_ops.h"
#include "storefront/field_protection.h"
#include "storefront/html_scanner.h"
#include "storefront/purchase_button.h"
#include "storefront/purchase_writer.h"
#include "storefront/tag_editing.h"
#include "tests/storefront/button_fixture.h"

namespace quillcart {
namespace {

using testing::ButtonTest;
using testing::BlueMug;
using testing::Hidden;

std::string Skeleton() {
  return "<form method=\"POST\" action=\"" + DefaultOrderEndpoint() + "\">\n" +
         "<input type=\"hidden\" value=\"Acme Widgets\" name=\"merchantname\">\n" +
         "<input type=\"hidden\" value=\"1234\" name=\"merchant\"></form>";
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

using PurchaseWriterTest = ButtonTest;

TEST_F(PurchaseWriterTest, SkeletonFormMatchesTheNewButtonSkeleton) {
  EXPECT_EQ(SkeletonForm("1234"), Skeleton());
}

TEST_F(PurchaseWriterTest, NewFormButtonOverTheSkeletonByteForByte) {
  std::string html = Skeleton();
  WritePurchaseButton(BlueMug(), html);
  const std::string expected =
      "<form method=\"POST\" action=\"" + DefaultOrderEndpoint() + "\">\n" +
      "<input type=\"hidden\" value=\"Acme Widgets\" name=\"merchantname\">\n" +
      "<input type=\"hidden\" value=\"1234\" name=\"merchant\">" +
      "<input type=\"submit\" name=\"additem\" value=\"Add to Shopping Cart\">" +
      Hidden("sku", "B1") + Hidden("price", "$12.5") + Hidden("description", "Blue mug") +
      Hidden("weight", "1") + Hidden("ship_free", "no") + Hidden("zov_minimumquantity", "no") +
      Hidden("taxable", "yes") + Hidden("zov_no_shopping_cart", "no") + "</form>";
  EXPECT_EQ(html, expected);
}

TEST_F(PurchaseWriterTest, WritingTheSameModelAgainChangesNothing) {
  std::string html = Skeleton();
  PurchaseButton b = BlueMug();
  b.quantity_box = true;
  b.personal_message = "Engraving";
  b.message_columns = 20;
  b.message_rows = 3;
  b.AddOption("Size", "S", 0);
  b.AddOption("Size", "L", 2);
  WritePurchaseButton(b, html);
  std::string again = html;
  WritePurchaseButton(b, again);
  EXPECT_EQ(again, html);
}

TEST_F(PurchaseWriterTest, DesignerMarkupSurvivesAnEdit) {
  const std::string page =
      "<p>Our mugs</p>\r\n"
      "<form method=\"post\" action=\"" + DefaultOrderEndpoint() + "\">\r\n"
      "<table border=\"1\" class=\"shop\"><tr><td><b>Blue mug</b><br>\r\n"
      "<input type=\"submit\" name=\"additem\" value=\"Buy now\" class=\"btn\"></td>\r\n"
      "<td>Only <i>12.50</i>!</td></tr></table>\r\n"
      "<!-- old copy: <input type=\"hidden\" name=\"price\" value=\"$9\"> -->\r\n" +
      Hidden("sku", "B1") + "\r\n" + Hidden("price", "$12.5") + "text between fields" +
      Hidden("description", "Blue mug") + Hidden("weight", "1") + Hidden("ship_free", "no") +
      Hidden("zov_minimumquantity", "no") + Hidden("taxable", "yes") +
      "<input type=\"hidden\" value=\"Acme Widgets\" name=\"merchantname\">\r\n"
      "<input type=\"hidden\" value=\"1234\" name=\"merchant\">" +
      Hidden("zov_no_shopping_cart", "no") + "\r\n</form>\r\n<p>Footer &copy; 2026</p>";
  PurchaseButton b = BlueMug();
  b.caption = "Buy now";
  b.price = 14;
  b.free_shipping = true;
  std::string html = page;
  WritePurchaseButton(b, html);
  std::string expected = Replace(page, "value=\"$12.5\"", "value=\"$14\"");
  expected = Replace(expected, Hidden("ship_free", "no"), Hidden("ship_free", "yes"));
  EXPECT_EQ(html, expected);
}

TEST_F(PurchaseWriterTest, ProtectionOnEnciphersAndSumsTheProtectedFields) {
  ProtectWith("merchant secret");
  PurchaseButton b;
  b.caption = "Buy";
  b.sku = "A1";
  b.price = 3;
  b.weight = 0.5;
  b.quantity_lock = 2;
  std::string html = Skeleton();
  WritePurchaseButton(b, html);

  const std::string key = "merchant secret";
  auto sealed = [&](const std::string& plain) { return "~" + Encode64(Rc4Text(key, plain)); };
  EXPECT_NE(html.find(Hidden("sku", sealed("A1"))), std::string::npos) << html;
  EXPECT_NE(html.find(Hidden("price", sealed("$3"))), std::string::npos);
  EXPECT_EQ(html.find("\"description\""), std::string::npos);  // empty: not written

  uint32_t sum = 0;
  for (const char* plain : {"A1", "$3", "0.5", "no", "2", "no", "yes"}) sum += TextCrc32(plain);
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((sum >> (8 * i)) & 0xFF);
  EXPECT_NE(html.find(Hidden("zovkey", sealed(bytes))), std::string::npos) << html;
  // Fields outside the protection stay plain.
  EXPECT_NE(html.find(Hidden("zov_no_shopping_cart", "no")), std::string::npos);
}

TEST_F(PurchaseWriterTest, ProtectionOffWritesPlainAndRemovesTheSum) {
  ProtectWith("merchant secret", "none");
  std::string html = Skeleton();
  html.insert(html.find("</form>"), Hidden("zovkey", "~abc") + "\r\n");
  WritePurchaseButton(BlueMug(), html);
  EXPECT_EQ(html.find("zovkey"), std::string::npos);
  EXPECT_NE(html.find(Hidden("sku", "B1")), std::string::npos);
}

// The writer takes what it would read from the store as a context: the
// store's account and protection play no part.
TEST_F(PurchaseWriterTest, AGivenContextIsWrittenAndTheStoreIsNotRead) {
  ProtectWith("stored key");
  ButtonWriteContext context{"http://elsewhere.example/order.dll", "Other Shop", "9999", ""};
  std::string plain = SkeletonForm("1234");
  WritePurchaseButton(BlueMug(), plain, context);
  EXPECT_NE(plain.find("action=\"http://elsewhere.example/order.dll\""), std::string::npos) << plain;
  EXPECT_NE(plain.find("value=\"Other Shop\" name=\"merchantname\""), std::string::npos) << plain;
  EXPECT_NE(plain.find("value=\"9999\" name=\"merchant\""), std::string::npos) << plain;
  EXPECT_NE(plain.find(Hidden("sku", "B1")), std::string::npos) << plain;
  EXPECT_EQ(plain.find("zovkey"), std::string::npos) << plain;

  context.key = "context key";
  std::string protected_html = SkeletonForm("1234");
  WritePurchaseButton(BlueMug(), protected_html, context);
  std::string sku;
  ASSERT_TRUE(FindFieldAttribute(protected_html, "sku", "value", sku)) << protected_html;
  EXPECT_EQ(DecipherField(sku, "context key"), "B1");
  EXPECT_NE(DecipherField(sku, "stored key"), "B1");
  EXPECT_TRUE(prompts_.shown().empty());
}

TEST_F(PurchaseWriterTest, ThreeDropDownGroupsAreNamedZeroTwoFour) {
  PurchaseButton b = BlueMug();
  b.AddOption("Size", "S", 0);
  b.AddOption("Size", "L", 2);
  b.AddOption("Colour", "Red", -0.5);
  b.AddOption("Lid", "Yes", 1);
  std::string html = Skeleton();
  WritePurchaseButton(b, html);
  const std::string table =
      "\r\n<table name=\"OptionTable\"><tr>\r\n<td>Size &nbsp; </td>\r\n"
      "<td><select size=\"1\" name=\"zov_prodoptions0\" rname=\"Size\">\r\n"
      "<option value=\"0;S;1\">S</option>\r\n<option value=\"+2;L;2\">L</option>\r\n"
      "</select></td></tr>\r\n<tr>\r\n<td>Colour &nbsp; </td>\r\n"
      "<td><select size=\"1\" name=\"zov_prodoptions2\" rname=\"Colour\">\r\n"
      "<option value=\"-0.5;Red;1\">Red</option>\r\n"
      "</select></td></tr>\r\n<tr>\r\n<td>Lid &nbsp; </td>\r\n"
      "<td><select size=\"1\" name=\"zov_prodoptions4\" rname=\"Lid\">\r\n"
      "<option value=\"+1;Yes;1\">Yes</option>\r\n</select></td>\r\n</tr></table>\r\n</form>";
  ASSERT_GE(html.size(), table.size());
  EXPECT_EQ(html.substr(html.size() - table.size()), table);
}

TEST_F(PurchaseWriterTest, RadioGroupsAndRewritingReplaceTheOldTable) {
  PurchaseButton b = BlueMug();
  b.option_style = kOptionRadio;
  b.AddOption("Size", "S", 0);
  b.AddOption("Size", "M", 1);
  std::string html = Skeleton();
  WritePurchaseButton(b, html);
  EXPECT_NE(html.find("<td><input type=\"radio\" name=\"zov_prodoptions0\" rname=\"Size\" "
                      "value=\"+1;M;2\">M</td>\r\n"),
            std::string::npos);
  b.option_count = 0;
  WritePurchaseButton(b, html);
  EXPECT_EQ(html.find("zov_prodoptions"), std::string::npos);
  EXPECT_EQ(html.find("OptionTable"), std::string::npos);
}

TEST_F(PurchaseWriterTest, OptionalFieldsComeAndGo) {
  PurchaseButton b = BlueMug();
  b.quantity_box = true;
  b.quantity_lock = 0;
  b.quantity_discount = true;
  b.quantity_discounts = "10-4.50;25-4.00;";
  b.whole_quantities_only = true;
  b.checkout_target = "new";
  b.continue_shopping = "http://shop.example/";
  b.personal_message = "Name to engrave";
  b.message_columns = 30;
  b.message_rows = 2;
  std::string html = Skeleton();
  WritePurchaseButton(b, html);
  for (const std::string& piece :
       {std::string("<input type=\"text\" name=\"zov_quantity_input\" size=\"4\" value=\"1\"> &nbsp;"
                    "<input type=\"submit\" name=\"additem\""),
        Hidden("quantity_lock", "0"), Hidden("quantity", "10-4.50;25-4.00;"),
        Hidden("zov_disallowfractionalquantity", "yes"), Hidden("checkoutTarget", "new"),
        Hidden("continue_shopping", "http://shop.example/"),
        std::string("<table name=\"personaltable\"><tr><td valign=\"top\">Name to engrave</td>"
                    "<td><textarea name=\"personalize\" value=\"Name to engrave\" cols=\"30\" "
                    "rows=\"2\"></textarea></td></tr></table></form>")}) {
    EXPECT_NE(html.find(piece), std::string::npos) << piece << "\n" << html;
  }
  PurchaseButton plain = BlueMug();
  plain.checkout_target = "other";
  WritePurchaseButton(plain, html);
  for (const char* gone : {"zov_quantity_input", "quantity_lock", "\"quantity\"", "zov_disallow",
                           "checkoutTarget", "continue_shopping", "personaltable"}) {
    EXPECT_EQ(html.find(gone), std::string::npos) << gone << "\n" << html;
  }
}

// Editing a button replaces exactly its own message table, whatever markup
// the message holds: the next write never leaves a second text area behind.
TEST_F(PurchaseWriterTest, PersonalMessageTableIsReplacedWhateverTheMessageHolds) {
  const char* messages[] = {
      "Name to engrave",
      "Size</table>Colour",
      "</td></tr></table>",
      "a</textarea>b",
      "x</td><td><textarea name=\"personalize\" value=\"x",
      "<table name='inner'><tr><td>1</td></tr></table>",
  };
  for (const char* message : messages) {
    PurchaseButton b = BlueMug();
    b.personal_message = message;
    b.message_columns = 30;
    b.message_rows = 2;
    std::string html = Skeleton();
    WritePurchaseButton(b, html);
    const std::string first = html;
    PurchaseButton edited = BlueMug();
    edited.personal_message = "Changed";
    edited.message_columns = 20;
    edited.message_rows = 1;
    WritePurchaseButton(edited, html);
    EXPECT_EQ(html.find("value=\"" + std::string(message)), std::string::npos) << message << "\n" << html;
    EXPECT_EQ(html.find("personaltable"), html.rfind("personaltable")) << message << "\n" << html;
    EXPECT_EQ(html.find("personalize"), html.rfind("personalize")) << message << "\n" << html;
    EXPECT_NE(html.find("<textarea name=\"personalize\" value=\"Changed\" cols=\"20\" rows=\"1\"></textarea></td></tr>"
                        "</table></form>"),
              std::string::npos)
        << message << "\n" << html;
    WritePurchaseButton(b, html);
    EXPECT_EQ(html, first) << message;
  }
}

TEST_F(PurchaseWriterTest, QuantityBoxOffLeavesNoSpacerBehind) {
  PurchaseButton b = BlueMug();
  std::string html = Skeleton();
  WritePurchaseButton(b, html);
  const std::string without_box = html;
  for (int cycle = 0; cycle < 3; ++cycle) {
    b.quantity_box = true;
    WritePurchaseButton(b, html);
    b.quantity_box = false;
    WritePurchaseButton(b, html);
  }
  EXPECT_EQ(html, without_box);
}

TEST_F(PurchaseWriterTest, ImageButtonToFormButtonKeepsItsPictureAttributes) {
  PurchaseButton b = BlueMug();
  b.image_button = true;
  b.caption = "images/buy.gif";
  b.image_width = 80;
  std::string html = Skeleton();
  WritePurchaseButton(b, html);
  EXPECT_NE(html.find("<input type=\"image\" name=\"additem\" value=\"Add to Shopping Cart\" "
                      "src=\"images/buy.gif\" width=\"80\" alt=\"Blue mug\">"),
            std::string::npos)
      << html;
  b.image_button = false;
  b.caption = "Buy";
  WritePurchaseButton(b, html);
  EXPECT_NE(html.find("<input type=\"submit\" name=\"additem\" value=\"Buy\" "
                      "src=\"images/buy.gif\" width=\"80\" alt=\"Blue mug\">"),
            std::string::npos)
      << html;
}

TEST_F(PurchaseWriterTest, WithoutAFormEndOnlyExistingFieldsChange) {
  std::string html = "<form method=post>" + Hidden("sku", "OLD");
  PurchaseButton b = BlueMug();
  b.AddOption("Size", "S", 0);
  prompts_.ExpectMessage("Could not find the end of the form.");
  WritePurchaseButton(b, html);
  EXPECT_EQ(html, "<form method=post action=\"" + DefaultOrderEndpoint() + "\">" +
                      Hidden("sku", "B1"));
  EXPECT_EQ(prompts_.shown().back().caption, "Testing");
}

struct LocateCase {
  const char* name;
  std::string html;
  std::string value;
  int position;
};

class LocateTagTest : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocateTagTest, FindsFormControlsByName) {
  std::string copy = FoldCase(GetParam().html);
  BlankComments(copy);
  EXPECT_EQ(LocateTag(copy, GetParam().value), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(
    Editing, LocateTagTest,
    ::testing::Values(
        LocateCase{"QuotedAnyCase", "<input name=\"ADDITEM\">", "additem", 1},
        LocateCase{"SingleQuoted", "<input name='price'>", "price", 1},
        LocateCase{"UnquotedBeforeGreaterThan", "<input name=additem>", "additem", 1},
        LocateCase{"UnquotedAfterBlanks", "<p><input name =\r\n additem value=x>", "additem", 4},
        LocateCase{"LongerWordIsNotIt", "<input name=additems>", "additem", 0},
        LocateCase{"TextIsNotIt", "<p>additem </p>", "additem", 0},
        LocateCase{"DigitsAreDroppedAsTheReaderDrops", "<input name=\"Price2\">", "price", 1},
        LocateCase{"UnterminatedTagIsStillTheField", "<input name=additem", "additem", 1},
        LocateCase{"OtherAttributeValuesAreNotNames",
                   "<span class=\"price\"></span><input type=hidden name=price>", "price", 28},
        LocateCase{"OnlyFormControlsCarryFields", "<span name=\"price\">", "price", 0},
        LocateCase{"OptionGroupIsNotTheQuantityField",
                   "<select name=\"zov_prodoptions0\" rname=\"Quantity\">", "quantity", 0},
        LocateCase{"CommentIsNeverMatched",
                   "<!-- <input name=\"price\"> --><input name=\"price\">", "price", 30}),
    [](const auto& info) { return std::string(info.param.name); });

struct EditCase {
  const char* name;
  std::string html;
  std::string attribute;
  std::string value;
  std::string expected;
  std::string message;  // expected message text, empty for none
};

class SetTagAttributeTest : public testing::ButtonTest,
                            public ::testing::WithParamInterface<EditCase> {};

TEST_P(SetTagAttributeTest, Edits) {
  const EditCase& c = GetParam();
  if (!c.message.empty()) prompts_.ExpectMessage(c.message);
  std::string html = c.html;
  SetTagAttribute(html, "sku", c.attribute, c.value);
  EXPECT_EQ(html, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Editing, SetTagAttributeTest,
    ::testing::Values(
        EditCase{"SingleQuotedBecomesDoubleQuoted", "<input name=sku value='old'>", "value", "new",
                 "<input name=sku value=\"new\">", ""},
        EditCase{"UnquotedUpToBlank", "<input value=old name=sku>", "value", "new",
                 "<input value=\"new\" name=sku>", ""},
        EditCase{"UnquotedUpToGreaterThan", "<input name=sku value=old>", "value", "new",
                 "<input name=sku value=\"new\">", ""},
        EditCase{"MissingAttributeIsAdded", "<input name=\"sku\">", "value", "A 1",
                 "<input name=\"sku\" value=\"A 1\">", ""},
        EditCase{"MissingFieldIsInserted", "<form>x</FORM>", "value", "B1",
                 "<form>x" + Hidden("sku", "B1") + "</FORM>", ""},
        EditCase{"NoFormEndNoField", "<form>x", "value", "B1", "<form>x", ""},
        EditCase{"MissingFieldAskedForItsTypeHasOneType", "<form>x</form>", "type", "submit",
                 "<form>x<input type=\"submit\" name=\"sku\"></form>", ""},
        EditCase{"TypeOfAnExistingFieldIsReplaced", "<input type=\"hidden\" name=\"sku\">", "TYPE", "submit",
                 "<input type=\"submit\" name=\"sku\">", ""},
        EditCase{"EmptyValueChangesNothing", "<input name=sku value=a>", "value", "",
                 "<input name=sku value=a>", ""},
        EditCase{"TextIsNoField", "name=\"sku\" value=\"a\">", "value", "b",
                 "name=\"sku\" value=\"a\">", ""},
        EditCase{"NewAttributeGoesBeforeASelfClosingSlash", "<input name=\"sku\" />", "alt", "B",
                 "<input name=\"sku\" alt=\"B\" />", ""},
        EditCase{"AttributeIsMatchedByItsWholeName", "<input name=sku data-value=\"x\" value=a>",
                 "value", "b", "<input name=sku data-value=\"x\" value=\"b\">", ""},
        EditCase{"NoTagEnd", "<input name=\"sku\" value=\"a\"", "value", "b",
                 "<input name=\"sku\" value=\"a\"", "Hit Invalid HTML"},
        EditCase{"NoEqualsSign", "<input name=\"sku\" value>", "value", "b",
                 "<input name=\"sku\" value>", "HTML Tag does not have proper = sign"},
        EditCase{"EqualsSignOfTheNextTagIsNotTaken",
                 "<input name=\"sku\" value><input name=\"x\" value=\"keep\">", "value", "b",
                 "<input name=\"sku\" value><input name=\"x\" value=\"keep\">",
                 "HTML Tag does not have proper = sign"},
        EditCase{"AttributeNameInsideAnotherValueIsNotTaken",
                 "<form><input name=\"sku\" title=\"best value='s\" value=\"A1\"></form>"
                 "<p>Don't miss it</p>",
                 "value", "B2",
                 "<form><input name=\"sku\" title=\"best value='s\" value=\"B2\"></form>"
                 "<p>Don't miss it</p>",
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurchaseWriterTest, MessagesAreOwnedByTheOpenDialog) {
  int dialog = 0;
  SetMessageOwnerWindow(&dialog);
  prompts_.ExpectMessage("Hit Invalid HTML");
  std::string html = "<input name=\"sku\"";
  SetTagValue(html, "sku", "x");
  SetMessageOwnerWindow(nullptr);
  EXPECT_EQ(prompts_.shown().at(0).owner, &dialog);
  EXPECT_EQ(prompts_.shown().at(0).buttons, PromptButtons::kOk);
}

TEST_F(PurchaseWriterTest, IncompleteNamedTablesAreKeptWithAMessage) {
  std::string html = "<form><table name=\"OptionTable\"><tr><td>x</form>";
  prompts_.ExpectMessage("We didn't find the end of the form");
  RemoveNamedTable(html, "optiontable\"");
  EXPECT_EQ(html, "<form><table name=\"OptionTable\"><tr><td>x</form>");
  html = "x optiontable\" </table>";
  prompts_.ExpectMessage("We didn't find the start of the form");
  RemoveNamedTable(html, "optiontable\"");
  html = "<table name=\"optiontable\"></table";
  prompts_.ExpectMessage("We didn't find > char after the end of the form");
  RemoveNamedTable(html, "optiontable\"");
  html = "<p><table name=\"OptionTable\"><tr></tr></TABLE>\r\n\r\n</p>";
  RemoveNamedTable(html, "optiontable\"");
  EXPECT_EQ(html, "<p></p>");
}

TEST_F(PurchaseWriterTest, SweepRemovesOldOptionElementsOutsideATable) {
  std::string html =
      "<form><p>Size: <select name=\"zov_prodoptions0\"><option value=\"0;S;1\">S</option>"
      "</select>\r\n and colour <input type=radio name=zov_prodoptions2 value=\"0;R;1\">Red"
      "<input type=radio name=zov_prodoptions2 value=\"0;B;2\">Blue</p></form>";
  SweepOptionElements(html);
  EXPECT_EQ(html, "<form><p></p></form>");
}

TEST(EncipherFieldTest, EmptyValuesAreNeitherEncipheredNorCounted) {
  uint32_t sum = 7;
  std::string value;
  EncipherField(value, "k", sum);
  EXPECT_EQ(value, "");
  EXPECT_EQ(sum, 7u);
  value = "A1";
  EncipherField(value, "k", sum);
  EXPECT_EQ(sum, 7u + TextCrc32("A1"));
  EXPECT_EQ(DecipherField(value, "k"), "A1");
  EXPECT_EQ(DecipherField("plain", "k"), "plain");
}

TEST(BlankCommentsTest, KeepsPositions) {
  std::string text = "a<!-- x -->b<!--c";
  BlankComments(text);
  EXPECT_EQ(text, "a00000000->b00000");
}

}  // namespace
}  // namespace quillcart
