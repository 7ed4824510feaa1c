// Pages and buttons as they may come from anywhere: every reader, writer
// and conversion step must finish without failing on them.

#include <gtest/gtest.h>

#include <string>

#include "services/prompts.h"
#include "storefront/page_convert.h"
#include "storefront/purchase_button.h"
#include "storefront/purchase_writer.h"
#include "storefront/store_button.h"
#include "tests/storefront/button_fixture.h"
#include "tests/support/accepting_prompts.h"

namespace quillcart {
namespace {

using testing::AcceptingPrompter;

// A named page text that is given to every button reader, button writer and page conversion.
struct HostileCase {
  const char* name;
  std::string html;
};

// SetUp selects account "1234" and writes the endpoint defaults before each case runs.
class HostileButtonTest : public testing::StoreTest,
                          public ::testing::WithParamInterface<HostileCase> {
 protected:
  void SetUp() override {
    UseAccount("1234");
    WriteEndpointDefaults();
  }
  AcceptingPrompter prompts_;
};

// Passes if nothing fails. The only checks are that option_count stays within [0, kMaxOptions].
// Each button is read from the hostile text, given fresh field values, and then written over a
// copy of that same text.
TEST_P(HostileButtonTest, ReadWriteAndConvertFinish) {
  const std::string& html = GetParam().html;
  PurchaseButton button(html, "c:\\");
  EXPECT_GE(button.option_count, 0);
  EXPECT_LE(button.option_count, kMaxOptions);
  button.caption = "Buy";
  button.AddOption("Size", "S", 1);
  button.quantity_box = true;
  button.personal_message = "Note";
  std::string written = html;
  WritePurchaseButton(button, written);

  GetOrderButton orders(html, "");
  std::string orders_html = html;
  WriteGetOrderButton(orders, orders_html);
  ViewShopButton cart(html, "");
  cart.image = true;
  cart.caption = "c.gif";
  std::string cart_html = html;
  WriteViewShopButton(cart, cart_html);

  // Converts a separate copy of the page for each editor name, "fp" and "dw".
  for (const char* editor : {"fp", "dw"}) {
    std::string page = html;
    ConvertPage(page, editor, "/lib/", kPageBufferSize - 1);
  }
}

// Stores an encoded key under EncryptionKey and appends "zovkey" to the page before reading. The
// option count must still stay within its bound.
TEST_P(HostileButtonTest, ProtectedReadFinishes) {
  WriteAccountValue("EncryptionKey", EncodeStoredKey("k"));
  PurchaseButton button(GetParam().html + "zovkey", "");
  EXPECT_LE(button.option_count, kMaxOptions);
}

// Concatenates piece times times; a count of zero or less gives an empty string.
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The Nuls case passes an explicit length so that the embedded zero bytes stay in the string. A
// plain C string would end at the first one.
INSTANTIATE_TEST_SUITE_P(
    Inputs, HostileButtonTest,
    ::testing::Values(
        HostileCase{"Empty", ""}, HostileCase{"LoneBracket", "<"},
        HostileCase{"UnterminatedForm", "<form method=\"post"},
        HostileCase{"UnterminatedQuoteInAField",
                    "<form method=post><input name=\"price value=$1></form>"},
        HostileCase{"UnterminatedComment", "<form method=post><!-- <input name=sku value=a></form>"},
        HostileCase{"CommentClosedInsideAValue",
                    "<form method=post><input name=\"a-->\" value=\"<!--\"></form>"},
        HostileCase{"Nuls", std::string("<form method=post>\0<input name=sku\0 value=a>\0</form>", 50)},
        HostileCase{"HugeAttributeValue", "<form method=post><input name=description value=\"" +
                                              std::string(200000, 'x') + "\"></form>"},
        HostileCase{"TablesWithoutEnds",
                    "<form method=post><table name=\"OptionTable\"><table name=\"personaltable\">"
                    "<select name=zov_prodoptions0><option value=\"x\"></form>"},
        HostileCase{"OptionNamesEverywhere", Repeat("zov_prodoptions<>\"'", 200)},
        HostileCase{"ThousandsOfForms", Repeat("<form method=post><input name=additem>", 3000)},
        HostileCase{"QuotesOnly", std::string(5000, '"')},
        HostileCase{"WrappersWithoutForms", Repeat("<zovpur>\"zovpur\"<!-- 'zovshop' -->", 500)},
        HostileCase{"EqualsWithoutValues", "<form method=post><input name= value= type=>"
                                           "<input = = =></form>"},
        HostileCase{"HighBytes", "<form method=post><input name=\"\xC9\xFF\x80\" value=\"\xE9\">"
                                 "</form>"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillcart
