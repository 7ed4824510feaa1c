// The record of shopper posts that browser tests read back.

#include <gtest/gtest.h>

#include <string>

#include "sandbox/shop/endpoints.h"
#include "sandbox/shop/post_log.h"

namespace quillcart::sandbox {
namespace {

TEST(PostLogTest, ReadsBackWhatWasReceivedWithSecretsMasked) {
  PostLog log;
  const Fields odd = {{"a b&c=d", "line\none\r\n%+~"}, {"empty", ""}, {"sku", "~SGVsbG8="}, {"sku", "again"}};
  log.Add({kOrderPath, 200, odd});
  log.Add({kOrderPath, 422, {{"cardnumber*", "4111 1111 1111 1234"}, {"ACCTNO", "987654"}, {"billname*", "Ann"}}});
  log.Add({kRetrievePath, 200, {{"merchant", "1234"}, {"password", "Se&cret"}, {"p", "x"}}});

  const std::string text = log.Text();
  EXPECT_EQ(text.find("Se&cret"), std::string::npos);
  EXPECT_EQ(text.find("4111"), std::string::npos);
  const auto posts = ParsePostLog(text);
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].path, kOrderPath);
  EXPECT_EQ(posts[0].status, 200);
  EXPECT_EQ(posts[0].fields, odd);
  EXPECT_EQ(posts[1].status, 422);
  EXPECT_EQ(posts[1].fields,
            (Fields{{"cardnumber*", "************1234"}, {"ACCTNO", "**7654"}, {"billname*", "Ann"}}));
  EXPECT_EQ(posts[2].fields, (Fields{{"merchant", "1234"}, {"password", "********"}, {"p", "********"}}));
}

TEST(PostLogTest, KeepsOnlyTheLatestWithinItsBounds) {
  PostLog log;
  for (std::size_t i = 0; i < kMaxLoggedPosts + 5; ++i) log.Add({kOrderPath, 200, {{"n", std::to_string(i)}}});
  auto posts = ParsePostLog(log.Text());
  ASSERT_EQ(posts.size(), kMaxLoggedPosts);
  EXPECT_EQ(posts.front().fields, (Fields{{"n", "5"}}));

  log.Add({kOrderPath, 200, {{"big", std::string(kMaxLoggedPostBytes, 'x')}}});
  posts = ParsePostLog(log.Text());
  EXPECT_TRUE(posts.back().fields.empty()) << "kept without its fields";
  for (int i = 0; i < 3; ++i) log.Add({kOrderPath, 200, {{"half", std::string(kMaxLoggedPostBytes / 2, 'y')}}});
  posts = ParsePostLog(log.Text());
  std::size_t bytes = 0;
  for (const auto& post : posts)
    for (const auto& [name, value] : post.fields) bytes += name.size() + value.size();
  EXPECT_LE(bytes, kMaxLoggedPostBytes);
  EXPECT_EQ(posts.back().fields.front().first, "half");
}

}  // namespace
}  // namespace quillcart::sandbox
