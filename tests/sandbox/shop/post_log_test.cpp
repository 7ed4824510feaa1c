// The record of shopper posts that browser tests read back.

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "sandbox/shop/endpoints.h"
#include "sandbox/shop/post_log.h"

namespace quillcart::sandbox {
namespace {

TEST(PostLogTest, ReadsBackWhatWasReceivedWithSecretsMasked) {
  PostLog log;
  const Fields odd = {{"a b&c=d", ""},
                      {"description", "line\none\r\n%+~"},
                      {"empty", ""},
                      {"sku", "~SGVsbG8="},
                      {"sku", "again"}};
  log.Add({kOrderPath, 200, odd});
  log.Add({kOrderPath, 422, {{"cardnumber*", "4111 1111 1111 1234"}, {"ACCTNO", "987654"}, {"billname*", "Ann"}}});
  log.Add({kRetrievePath, 200, {{"merchant", "1234"}, {"password", "Se&cret"}, {"p", "x"}}});

  const std::string text = log.Text();
  EXPECT_EQ(text.find("Se&cret"), std::string::npos);
  EXPECT_EQ(text.find("4111"), std::string::npos);
  EXPECT_EQ(text.find("Ann"), std::string::npos);
  const auto posts = ParsePostLog(text);
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].path, kOrderPath);
  EXPECT_EQ(posts[0].status, 200);
  EXPECT_EQ(posts[0].fields, odd);
  EXPECT_EQ(posts[1].status, 422);
  // A card number counts its digits, as the order keeps it and the state page shows it.
  EXPECT_EQ(posts[1].fields, (Fields{{"cardnumber*", "(16 characters)"},
                                     {"ACCTNO", "(6 characters)"},
                                     {"billname*", "(3 characters)"}}));
  EXPECT_EQ(posts[2].fields, (Fields{{"merchant", "1234"}, {"password", "********"}, {"p", "********"}}));
}

// What a button carries is shown as it came; what a shopper typed or chose,
// on a button, the cart page or the checkout page, only as its length.
TEST(PostLogTest, ShowsTheButtonsFieldsAndOfTheShoppersOnlyTheLength) {
  const struct {
    const char* name;
    const char* sent;
    const char* shown;
  } cases[] = {
      {"sku", "B1", "B1"},
      {"price", "$12.5", "$12.5"},
      {"description", "Blue mug", "Blue mug"},
      {"zovkey", "~AbC=", "~AbC="},
      {"zov_prodoptions2", "+2;Large;2", "+2;Large;2"},
      {"merchant", "1234", "1234"},
      {"merchantname", "Acme Widgets", "Acme Widgets"},
      {"continue_shopping", "http://shop.example/", "http://shop.example/"},
      {"additem", "Add to Shopping Cart", "Add to Shopping Cart"},
      {"additem.x", "12", "12"},
      {"openshopcart.y", "3", "3"},
      {"zovaction", "viewshopcart", "viewshopcart"},
      {"checkout", "Submit", "Submit"},
      // Typed on a button.
      {"personalize", "For Ann", "(7 characters)"},
      {"zov_quantity_input", "3", "(1 characters)"},
      // Typed or chosen on the checkout page, and on the cart page.
      {"billname*", "Ann Lee", "(7 characters)"},
      {"billadd1*", "1 Main St", "(9 characters)"},
      {"billphone1*", "555-0100", "(8 characters)"},
      {"billemail*", "ann@example.com", "(15 characters)"},
      {"shipname*", "Bo Lee", "(6 characters)"},
      {"cardtype*", "MasterCard", "(10 characters)"},
      {"cardnumber*", "5500 0000 0000 0004", "(16 characters)"},
      {"ABACODE", "021000021", "(9 characters)"},
      {"comments", "Gift & wrap", "(11 characters)"},
      {"billfax", "", ""},
      {"qty1", "2", "(1 characters)"},
      {"zovshipchoice", "1", "(1 characters)"},
      // Names that only look like a button's.
      {"zov_prodoptions", "Ann", "(3 characters)"},
      {"zov_prodoptions1b", "Ann", "(3 characters)"},
      {"additem.name", "Ann", "(3 characters)"},
      {"billname.x", "Ann", "(3 characters)"},
  };
  PostLog log;
  Fields sent;
  for (const auto& c : cases) sent.emplace_back(c.name, c.sent);
  log.Add({kOrderPath, 200, sent});
  const auto posts = ParsePostLog(log.Text());
  ASSERT_EQ(posts.size(), 1u);
  ASSERT_EQ(posts[0].fields.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(posts[0].fields[i].first, cases[i].name);
    EXPECT_EQ(posts[0].fields[i].second, cases[i].shown) << cases[i].name;
  }
}

// Button fields, which are kept as they came: a shopper's typing is kept as
// its length, which is small whatever was typed.
TEST(PostLogTest, KeepsOnlyTheLatestWithinItsBounds) {
  PostLog log;
  for (std::size_t i = 0; i < kMaxLoggedPosts + 5; ++i) log.Add({kOrderPath, 200, {{"sku", std::to_string(i)}}});
  auto posts = ParsePostLog(log.Text());
  ASSERT_EQ(posts.size(), kMaxLoggedPosts);
  EXPECT_EQ(posts.front().fields, (Fields{{"sku", "5"}}));

  log.Add({kOrderPath, 200, {{"description", std::string(kMaxLoggedPostBytes, 'x')}}});
  posts = ParsePostLog(log.Text());
  EXPECT_TRUE(posts.back().fields.empty()) << "kept without its fields";
  for (int i = 0; i < 3; ++i) {
    log.Add({kOrderPath, 200, {{"description", std::string(kMaxLoggedPostBytes / 2, 'y')}}});
  }
  posts = ParsePostLog(log.Text());
  std::size_t bytes = 0;
  for (const auto& post : posts)
    for (const auto& [name, value] : post.fields) bytes += name.size() + value.size();
  EXPECT_LE(bytes, kMaxLoggedPostBytes);
  EXPECT_EQ(posts.back().fields.front().first, "description");
  EXPECT_EQ(posts.back().fields.front().second.size(), kMaxLoggedPostBytes / 2);

  log.Add({kOrderPath, 200, {{"comments", std::string(kMaxLoggedPostBytes, 'z')}}});
  posts = ParsePostLog(log.Text());
  EXPECT_EQ(posts.back().fields, (Fields{{"comments", "(" + std::to_string(kMaxLoggedPostBytes) + " characters)"}}));
}

}  // namespace
}  // namespace quillcart::sandbox
