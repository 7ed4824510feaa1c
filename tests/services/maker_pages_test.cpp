// The maker's pages ship with the product: every site path the commands
// open has a page, and the pages' links lead to pages that exist.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "quillcart_test_paths.h"
#include "services/endpoints.h"

namespace quillcart {
namespace {

const std::string kPages = std::string(QUILLCART_SOURCE_DIR) + "/data/pages/";

std::string ReadPage(const std::string& file) {
  std::ifstream in(kPages + file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The site paths the commands and the dialogs' help links open: each has a
// page of its own, and a path the product does not know leads home.
TEST(MakerPagesTest, EverySitePathHasALocalPage) {
  std::set<std::string> files;
  for (const char* path : {"/", "/web/support", "/web/tour", "/web/support/ver5/fp/tutorial.asp",
                           "/web/support/ver5/dw/tutorial.asp", "/web/support/ver5/purchase.asp",
                           "/web/support/ver5/viewshopcart.asp", "/web/support/ver5/vieworders.asp",
                           "/web/support/ver5/colors.asp", "/web/support/ver5/security.asp",
                           "/web/support/ver5/checkout.asp", "/web/support/ver5/rate.asp",
                           "/web/support/ver5/multirate.asp", "/web/support/ver5/singlechart.asp",
                           "/web/support/ver5/multiplechart.asp", "/web/support/ver5/ups.asp",
                           "/web/support/ver5/userchoice.asp", "/web/support/ver5/handling.asp",
                           "/web/support/ver5/discount.asp", "/web/support/ver5/upgrade.asp"}) {
    const std::string file = MakerPageFile(path);
    EXPECT_TRUE(files.insert(file).second) << path << " shares " << file;
    const std::string url = MakerPage(path);
    EXPECT_EQ(url.rfind("file://", 0), 0u) << url;
    EXPECT_EQ(url.substr(url.size() - file.size() - 7), "/pages/" + file);
    EXPECT_NE(ReadPage(file).find("<title>Quillcart - "), std::string::npos) << file;
  }
  EXPECT_EQ(MakerPageFile("/no/such/page.asp"), MakerPageFile("/"));
}

TEST(MakerPagesTest, LinksLeadToShippedPages) {
  for (const auto& entry : std::filesystem::directory_iterator(kPages)) {
    const std::string name = entry.path().filename().string();
    const std::string text = ReadPage(name);
    for (std::size_t at = text.find("href=\""); at != std::string::npos; at = text.find("href=\"", at + 1)) {
      const std::size_t from = at + 6;
      const std::string target = text.substr(from, text.find('"', from) - from);
      EXPECT_TRUE(std::filesystem::exists(kPages + target)) << name << " links to " << target;
    }
  }
}

}  // namespace
}  // namespace quillcart
