// Every kind of written button, and pages converted for both editors, parse
// without a single error in an independent HTML5 parser (Debian's
// python3-html5lib, run by tests/tools/html5_check.py).

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "quillcart_test_paths.h"
#include "storefront/page_convert.h"
#include "storefront/purchase_fields.h"
#include "storefront/store_button.h"
#include "tests/storefront/button_fixture.h"
#include "tests/support/accepting_prompts.h"

namespace quillcart {
namespace {

using testing::ButtonTest;
using testing::WriteNewStoreButton;

// name becomes the file name in the store folder, and html is that file's content.
struct Sample {
  std::string name;
  std::string html;
};

class HtmlValidityTest : public ButtonTest {
 protected:
  // Runs the parser over the samples; the errors it lists, one per line.
  std::string ParseErrors(const std::vector<Sample>& samples) {
    // Each sample is written to its own file, and the path is added in single quotes. "2>&1"
    // merges the parser's error stream into the captured output.
    std::string command = "/usr/bin/python3 " QUILLCART_SOURCE_DIR "/tests/tools/html5_check.py";
    for (const Sample& sample : samples) {
      const std::string path = store_.folder() + "/" + sample.name + ".html";
      std::ofstream(path, std::ios::binary) << sample.html;
      command += " '" + path + "'";
    }
    command += " 2>&1";
    std::string output;
    // The test treats any output as the list of errors, so an empty string means every file parsed
    // cleanly.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "cannot run the parser";
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    int status = pclose(pipe);
    // A nonzero exit with no output would otherwise read as success, so the status is reported
    // instead.
    if (status != 0 && output.empty()) output = "the parser failed with status " + std::to_string(status);
    return output;
  }

  // Every purchase button starts from the same sku, description and price, and extra entries are
  // added after them. Building must report no problem.
  std::string Purchase(const std::vector<PurchaseFieldEntry>& extra) {
    std::vector<PurchaseFieldEntry> entries = {{"sku", "B1"}, {"description", "Blue mug"}, {"price", "12.5"}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    PurchaseBuild build = BuildPurchaseButton("", "1234", "", entries);
    EXPECT_EQ(build.problem, "");
    return build.html;
  }

  // Covers list, radio and unnamed option groups, an image button, a quantity box with a lock,
  // price breaks and a message box. Also covers view-cart and get-orders buttons, each as a form
  // and as an image.
  std::vector<Sample> Buttons() {
    std::vector<Sample> samples = {
        {"purchase_plain", Purchase({})},
        {"purchase_list_options",
         Purchase({{"option", "Size:Small"}, {"option", "Size:Large:2"}, {"option", "Colour:Red:-0.5"}})},
        {"purchase_radio_options",
         Purchase({{"option", "Size:Small"}, {"option", "Size:Large:2"}, {"option-style", "radio"}})},
        {"purchase_unnamed_group", Purchase({{"option", ":Plain"}, {"option", ":Gift wrapped:3"}})},
        {"purchase_image", Purchase({{"image", "http://example.com/buy.gif"}})},
        {"purchase_quantity_box", Purchase({{"quantity-box", "yes"}, {"quantity-lock", "2"}})},
        {"purchase_discounts", Purchase({{"break", "10:11"}, {"break", "25:10"}})},
        {"purchase_message", Purchase({{"message", "Name to engrave"}, {"message-cols", "30"},
                                       {"message-rows", "2"}, {"continue", "http://shop.example/"}})},
        {"view_cart_form", WriteNewStoreButton<ViewShopButton>(WriteViewShopButton, "View cart", false)},
        {"view_cart_image",
         WriteNewStoreButton<ViewShopButton>(WriteViewShopButton, "http://example.com/cart.gif", true)},
        {"get_orders_form", WriteNewStoreButton<GetOrderButton>(WriteGetOrderButton, "Orders", false)},
        {"get_orders_image",
         WriteNewStoreButton<GetOrderButton>(WriteGetOrderButton, "http://example.com/o.gif", true)},
    };
    // Only the last sample is built under protection. Clearing Security afterwards means the
    // conversion that follows in the same test runs with that setting empty.
    ProtectWith("secret");
    samples.push_back({"purchase_protected", Purchase({{"option", "Size:Small"}, {"break", "10:11"}})});
    WriteAccountValue("Security", "");
    return samples;
  }
};

TEST_F(HtmlValidityTest, EveryWrittenButtonParsesCleanly) { EXPECT_EQ(ParseErrors(Buttons()), ""); }

// Every sample goes into one page declared as windows-1252 with CRLF breaks. The page is converted
// for "fp" and for "dw", and each conversion must report kConverted.
TEST_F(HtmlValidityTest, ConvertedPagesParseCleanly) {
  std::string body;
  for (const Sample& sample : Buttons()) body += "<p>" + sample.name + "</p>\r\n" + sample.html + "\r\n";
  const std::string page = "<!DOCTYPE html>\r\n<html><head><meta charset=\"windows-1252\"><title>Shop</title>"
                           "</head><body>\r\n" + body + "</body></html>\r\n";
  testing::AcceptingPrompter yes;
  std::vector<Sample> pages;
  for (const char* editor : {"fp", "dw"}) {
    std::string converted = page;
    ASSERT_EQ(ConvertPage(converted, editor, "/usr/share/quillcart/", kPageBufferSize - 1),
              ConvertOutcome::kConverted);
    pages.push_back({std::string("page_") + editor, converted});
  }
  // Back again: a page converted twice still parses.
  std::string twice = pages[1].html;
  ASSERT_EQ(ConvertPage(twice, "fp", "/usr/share/quillcart/", kPageBufferSize - 1), ConvertOutcome::kConverted);
  pages.push_back({"page_dw_then_fp", twice});
  EXPECT_EQ(ParseErrors(pages), "");
}

}  // namespace
}  // namespace quillcart
