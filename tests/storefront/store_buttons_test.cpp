#include <gtest/gtest.h>

#include <string>

#include "storefront/purchase_writer.h"
#include "storefront/store_button.h"
#include "tests/storefront/button_fixture.h"

namespace quillcart {
namespace {

using testing::ButtonTest;
using testing::Hidden;

std::string Skeleton(const std::string& action) {
  return "<form method=\"POST\" action=\"" + action + "\">\n" +
         "<input type=\"hidden\" value=\"Acme Widgets\" name=\"merchantname\">\n" +
         "<input type=\"hidden\" value=\"1234\" name=\"merchant\">";
}

using StoreButtonTest = ButtonTest;

TEST_F(StoreButtonTest, NewGetOrdersFormButton) {
  GetOrderButton b;
  b.caption = "Retrieve Orders";
  std::string html = SkeletonForm("1234");
  WriteGetOrderButton(b, html);
  EXPECT_EQ(html, Skeleton(DefaultRetrieveEndpoint()) +
                      "<input type=\"submit\" name=\"getorders\" value=\"Retrieve Orders\">" +
                      Hidden("zovaction", "getorders") + "</form>");
}

TEST_F(StoreButtonTest, NewViewCartImageButtonAndBackToAFormButton) {
  ViewShopButton b;
  b.image = true;
  b.caption = "http://img.example/cart.gif";
  std::string html = SkeletonForm("1234");
  WriteViewShopButton(b, html);
  EXPECT_EQ(html, Skeleton(DefaultOrderEndpoint()) +
                      "<input type=\"image\" name=\"openshopcart\" value=\"Add to Shopping Cart\" "
                      "src=\"http://img.example/cart.gif\" alt=\"View Shopping Cart\">" +
                      Hidden("zovaction", "viewshopcart") + "</form>");
  b.image = false;
  b.caption = "View Shopping Cart";
  WriteViewShopButton(b, html);
  EXPECT_EQ(html, Skeleton(DefaultOrderEndpoint()) +
                      "<input type=\"submit\" name=\"openshopcart\" value=\"View Shopping Cart\" "
                      "src=\"http://img.example/cart.gif\" alt=\"View Shopping Cart\"></form>");
}

// A new form button given no caption shows the dialog's default caption,
// with one type only.
TEST_F(StoreButtonTest, NewFormButtonWithoutCaptionTakesTheDefault) {
  std::string orders = SkeletonForm("1234");
  WriteGetOrderButton(GetOrderButton{}, orders);
  std::string cart = SkeletonForm("1234");
  WriteViewShopButton(ViewShopButton{}, cart);
  struct Case {
    const std::string& html;
    std::string input_name;
    std::string caption;
  } cases[] = {
      {orders, "getorders", "Retrieve Orders"},
      {cart, "openshopcart", "View Shopping Cart"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(c.html.find("<input type=\"submit\" name=\"" + c.input_name + "\" value=\"" + c.caption + "\">"),
              std::string::npos)
        << c.html;
    EXPECT_EQ(c.html.find("type=\"hidden\" name=\"" + c.input_name + "\""), std::string::npos) << c.html;
  }
}

TEST_F(StoreButtonTest, SizesSurviveAndZeroWritesNone) {
  GetOrderButton b;
  b.image = true;
  b.caption = "orders.gif";
  b.width = 120;
  std::string html = SkeletonForm("1234");
  WriteGetOrderButton(b, html);
  EXPECT_EQ(html.find("height"), std::string::npos);
  GetOrderButton read(html, "");
  EXPECT_EQ(read.width, 120);
  WriteGetOrderButton(read, html);
  GetOrderButton again(html, "");
  EXPECT_EQ(again.width, 120);
  EXPECT_EQ(again.caption, "orders.gif");
}

// Either kind writes the endpoint and merchant its context names, not the
// store's.
TEST_F(StoreButtonTest, BothKindsWriteTheContextTheyAreGiven) {
  const ButtonWriteContext context{"http://elsewhere.example/x.dll", "Other Shop", "9999", ""};
  for (const StoreButtonKind* kind : {&kGetOrderKind, &kViewShopKind}) {
    for (bool image : {false, true}) {
      StoreButton b;
      b.image = image;
      b.caption = image ? "cart.gif" : "Go";
      std::string html = SkeletonForm("1234");
      WriteStoreButton(b, html, *kind, context);
      SCOPED_TRACE(std::string(kind->input_name) + (image ? " image" : " form"));
      EXPECT_NE(html.find("action=\"http://elsewhere.example/x.dll\""), std::string::npos) << html;
      EXPECT_NE(html.find("value=\"Other Shop\" name=\"merchantname\""), std::string::npos) << html;
      EXPECT_NE(html.find("value=\"9999\" name=\"merchant\""), std::string::npos) << html;
    }
  }
}

struct StoreRoundTripCase {
  const char* name;
  bool image;
  const char* caption;
  int width;
  int height;
};

class StoreButtonRoundTripTest : public ButtonTest,
                                 public ::testing::WithParamInterface<StoreRoundTripCase> {};

TEST_P(StoreButtonRoundTripTest, GetOrders) {
  const StoreRoundTripCase& c = GetParam();
  GetOrderButton b;
  b.image = c.image;
  b.caption = c.caption;
  b.width = c.width;
  b.height = c.height;
  std::string html = SkeletonForm("1234");
  WriteGetOrderButton(b, html);
  GetOrderButton read(html, "http://host/x.htm");
  EXPECT_EQ(read.image, b.image);
  EXPECT_EQ(read.caption, b.caption);
  EXPECT_EQ(read.width, b.width);
  EXPECT_EQ(read.height, b.height);
  EXPECT_EQ(read.page_location, "http://host/x.htm");
}

TEST_P(StoreButtonRoundTripTest, ViewCart) {
  const StoreRoundTripCase& c = GetParam();
  ViewShopButton b;
  b.image = c.image;
  b.caption = c.caption;
  b.width = c.width;
  b.height = c.height;
  std::string html = SkeletonForm("1234");
  WriteViewShopButton(b, html);
  ViewShopButton read(html, "");
  EXPECT_EQ(read.image, b.image);
  EXPECT_EQ(read.caption, b.caption);
  EXPECT_EQ(read.width, b.width);
  EXPECT_EQ(read.height, b.height);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, StoreButtonRoundTripTest,
    ::testing::Values(StoreRoundTripCase{"FormButton", false, "Show my cart", 0, 0},
                      StoreRoundTripCase{"ImageWithSize", true, "img/cart.gif", 88, 31},
                      StoreRoundTripCase{"ImageWithoutSize", true, "http://x.example/a.png", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreButtonTest, ReaderIgnoresDigitsAndCapitals) {
  GetOrderButton g("<form><input type=submit name=getorders2 value=\"Mine\"></form>", "");
  EXPECT_EQ(g.caption, "Mine");
  ViewShopButton v("<form><INPUT TYPE=IMAGE NAME=OPENSHOPCART SRC=c.gif HEIGHT=9></form>", "");
  EXPECT_TRUE(v.image);
  EXPECT_EQ(v.caption, "c.gif");
  EXPECT_EQ(v.height, 9);
}

TEST_F(StoreButtonTest, NoFormShowsAMessage) {
  prompts_.ExpectMessage("Didn't find Form");
  ViewShopButton v("<input name=openshopcart value=x>", "");
  EXPECT_EQ(v.caption, "");
  EXPECT_EQ(prompts_.shown().at(0).caption, "Testing");
}

TEST(ImageUrlTest, NeedsAScheme) {
  EXPECT_TRUE(IsQualifiedImageUrl("HTTP://x/a.gif"));
  EXPECT_TRUE(IsQualifiedImageUrl("see https://x"));
  EXPECT_FALSE(IsQualifiedImageUrl("www.x.example/a.gif"));
}

}  // namespace
}  // namespace quillcart
