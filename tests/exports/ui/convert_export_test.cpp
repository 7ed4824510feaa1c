/*
 * Calls the ConvertHTML export as a host does, with a page in a kPageBufferSize buffer and an
 * editor code, and checks what it leaves there. With an account set and the merchant answering
 * yes, a page wrapped in zovpur tags is rewritten with start and end comments that name the
 * library folder. Without an account nothing is asked; a page that would outgrow the buffer, or a
 * buffer with no terminating NUL, is left byte for byte as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "services/command_steps.h"
#include "storefront/page_convert.h"
#include "zovcust.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

const std::string kForm =
    "<form method=\"POST\" action=\"x\"><input type=\"submit\" name=\"additem\" value=\"Buy\"></form>";

class ConvertExportTest : public testing::StoreTest {
 protected:
  // With the tutorial marked done its offer does not come before the conversion question.
  void SetUp() override { MarkTutorialDone(); }

  // The caller's page buffer, filled with a marker past the text so any
  // write beyond the page shows.
  std::vector<char> PageBuffer(const std::string& page) {
    std::vector<char> buffer(kPageBufferSize, '#');
    // Copies the terminating NUL too, so the marker starts right after it.
    std::memcpy(buffer.data(), page.c_str(), page.size() + 1);
    return buffer;
  }

  testing::ScriptedPrompter prompts_;
  // Writable two-letter codes plus their NUL, since the export takes a char pointer.
  char editor_fp_[3] = "fp";
  char editor_dw_[3] = "dw";
};

TEST_F(ConvertExportTest, ConvertsForFrontPageWithTheLibraryFolder) {
  UseAccount("1234");
  prompts_.ExpectMessage("convert this file now", PromptAnswer::kYes);
  auto buffer = PageBuffer("<zovpur>" + kForm + "</zovpur>");
  ConvertHTML(buffer.data(), editor_fp_);
  char folder[512] = {};
  GetDllPath(folder);
  const std::string expected = FrontPageStartComment("zovpur", folder) + kForm +
                               FrontPageEndComment("zovpur");
  EXPECT_STREQ(buffer.data(), expected.c_str());
  // The byte after the result's NUL still holds the marker, so nothing was written past it.
  EXPECT_EQ(buffer[expected.size() + 1], '#');
}

TEST_F(ConvertExportTest, WithoutAnAccountNothingIsAskedOrChanged) {
  auto buffer = PageBuffer("<zovpur>" + kForm + "</zovpur>");
  ConvertHTML(buffer.data(), editor_dw_);
  EXPECT_STREQ(buffer.data(), ("<zovpur>" + kForm + "</zovpur>").c_str());
  EXPECT_TRUE(prompts_.shown().empty());
}

TEST_F(ConvertExportTest, APageThatWouldNotFitStaysAsItWas) {
  UseAccount("1234");
  prompts_.ExpectMessage("convert this file now", PromptAnswer::kYes);
  prompts_.ExpectMessage("does not fit");
  std::string page;
  while (page.size() + kForm.size() < kPageBufferSize - 1) page += kForm;
  auto buffer = PageBuffer(page);
  ConvertHTML(buffer.data(), editor_dw_);
  EXPECT_EQ(std::string(buffer.data()), page);
  EXPECT_EQ(buffer[page.size() + 1], '#');
}

// A buffer without its end holds a page the caller cut: it is neither read
// past its size nor converted, and the merchant is told why.
TEST_F(ConvertExportTest, ABufferWithoutItsEndIsNotReadAndSaysThePageIsTooLong) {
  UseAccount("1234");
  prompts_.ExpectMessage("longer than 499999 characters");
  // Every byte is 'a', so the buffer has no NUL anywhere.
  std::vector<char> buffer(kPageBufferSize, 'a');
  ConvertHTML(buffer.data(), editor_dw_);
  EXPECT_EQ(std::string(buffer.data(), kPageBufferSize), std::string(kPageBufferSize, 'a'));
  // Only the length message is shown.
  ASSERT_EQ(prompts_.shown().size(), 1u) << "no conversion question for a page that cannot be converted";
}

}  // namespace
}  // namespace quillcart
