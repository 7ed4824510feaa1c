// Every export that writes into a caller's buffer, called with a buffer that
// ends at a guard page: the largest and oddest inputs (no NUL, empty, longer
// than the buffer) never make it touch a byte past the documented size.

#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "services/command_steps.h"
#include "services/store.h"
#include "storefront/page_convert.h"
#include "zovcust.h"
#include "tests/support/accepting_prompts.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/temp_store.h"
#include "tests/support/ui/modal_driver.h"

namespace quillcart {
namespace {

using testing::Click;
using testing::GuardedBuffer;
using testing::ModalDriver;

// Sizes of the buffers these exports write into: 512 for addresses and folders, 4096 for button
// HTML.
constexpr std::size_t kAddressSize = 512;
constexpr std::size_t kButtonSize = 4096;

class ExportBufferTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    MarkTutorialDone();
    // Every test has an account and the tutorial done, so each export goes straight to its work.
    UseAccount("1234", "Acme Widgets");
  }
  testing::AcceptingPrompter prompts_;
};

TEST_F(ExportBufferTest, ShowOrdersFillsAtMostTheWholeBuffer) {
  const std::string query = "?m=MTIzNA--&p=&f=getorders&";
  // 511 bytes plus the NUL fill the buffer exactly; 512 needs one byte more and must be refused.
  for (std::size_t length : {kAddressSize - 1, kAddressSize}) {
    SCOPED_TRACE(length);
    const std::string prefix = "http://h/";
    // The 'p' padding makes the stored address plus the query exactly `length` bytes.
    WriteProductValue("nCGIRetrieve", prefix + std::string(length - prefix.size() - query.size(), 'p'));
    GuardedBuffer url(kAddressSize);
    url.Put("untouched");
    const bool fits = length < kAddressSize;
    EXPECT_EQ(ShowOrders(url.data()), fits);
    // On refusal the earlier text is still in the buffer.
    EXPECT_EQ(url.Text().size(), fits ? length : std::string("untouched").size());
  }
}

TEST_F(ExportBufferTest, GetDllPathEndsWithinTheBuffer) {
  GuardedBuffer folder(kAddressSize);
  GetDllPath(folder.data());
  ASSERT_FALSE(folder.Text().empty());
  EXPECT_EQ(folder.Text().back(), '/');
}

TEST_F(ExportBufferTest, ConvertHtmlNeverReadsOrWritesPastThePage) {
  std::string editor = "dw";
  const std::string form = "<form method=\"POST\" action=\"x\"><input type=\"submit\" name=\"additem\"></form>";

  GuardedBuffer no_nul(kPageBufferSize);
  // A buffer never given a text holds 'x' in every byte and no NUL; the export must leave all of
  // it alone.
  ConvertHTML(no_nul.data(), editor.data());
  EXPECT_EQ(std::string(no_nul.data(), kPageBufferSize), std::string(kPageBufferSize, 'x'));

  GuardedBuffer empty(kPageBufferSize);
  empty.Put("");
  ConvertHTML(empty.data(), editor.data());
  EXPECT_EQ(empty.Text(), "");

  // A page that only just fits, and grows past the buffer when wrapped.
  std::string full;
  while (full.size() + form.size() < kPageBufferSize - 1) full += form;
  GuardedBuffer grows(kPageBufferSize);
  grows.Put(full);
  ConvertHTML(grows.data(), editor.data());
  // The page fits as given but not once wrapped, so it is left unchanged.
  EXPECT_EQ(grows.Text(), full);

  GuardedBuffer small(kPageBufferSize);
  small.Put(form);
  ConvertHTML(small.data(), editor.data());
  // A short form is wrapped in zovpur tags.
  EXPECT_EQ(small.Text(), "<zovpur>" + form + "</zovpur>");
}

TEST_F(ExportBufferTest, FieldLookupsFitABufferTheSizeOfTheHtml) {
  const std::string html = "<form><input type=\"submit\" name=\"additem\" value=\"Buy now\">"
                           "<input type=\"hidden\" name=\"sku\" value=\"" + std::string(300, 's') + "\"></form>";
  // Each buffer is one byte longer than the HTML, so any value found in it fits with its NUL.
  GuardedBuffer source(html.size() + 1);
  source.Put(html);
  std::string name = "sku";
  GuardedBuffer value(html.size() + 1);
  EXPECT_TRUE(FindHTMLValue(source.data(), name.data(), value.data()));
  EXPECT_EQ(value.Text(), std::string(300, 's'));
  GuardedBuffer result(html.size() + 1);
  EXPECT_TRUE(FindHTMLButton(source.data(), result.data()));
  EXPECT_EQ(result.Text(), "Buy now");
}

using ButtonExport = bool (*)(char*, char*);

// Each button export runs both tests below, selected by the parameter.
class ButtonExportBufferTest : public ExportBufferTest, public ::testing::WithParamInterface<ButtonExport> {};

TEST_P(ButtonExportBufferTest, AButtonWithoutItsNulIsReadNoFurtherThanTheBuffer) {
  GuardedBuffer html(kButtonSize);
  std::string page = "c:\\";
  // Clicking Button2 cancels the dialog the export opens.
  ModalDriver cancel([](QWidget* dialog) { Click(dialog, "Button2"); });
  EXPECT_FALSE(GetParam()(html.data(), page.data()));
  EXPECT_TRUE(cancel.ran());
  // All 4096 bytes are still 'x', so none was read as text or overwritten.
  EXPECT_EQ(std::string(html.data(), kButtonSize), std::string(kButtonSize, 'x'));
}

TEST_P(ButtonExportBufferTest, ANewButtonLandsInsideTheBuffer) {
  GuardedBuffer html(kButtonSize);
  html.Put("");
  std::string page = "c:\\";
  ModalDriver ok([](QWidget* dialog) {
    // The SKU and description are filled where those fields exist, then Button1 accepts.
    if (QLineEdit* sku = dialog->findChild<QLineEdit*>("ESku")) sku->setText("B1");
    if (QLineEdit* description = dialog->findChild<QLineEdit*>("EDescription")) description->setText("Mug");
    Click(dialog, "Button1");
  });
  EXPECT_TRUE(GetParam()(html.data(), page.data()));
  EXPECT_TRUE(ok.ran());
  EXPECT_NE(html.Text().find("<form"), std::string::npos);
  // The new button and its NUL fit inside the buffer.
  EXPECT_LT(html.Text().size(), kButtonSize);
}

std::string ExportName(const ::testing::TestParamInfo<ButtonExport>& info) {
  // Names follow the order of the Values list below, which the parameter index selects.
  static const char* const kNames[] = {"ShowPurchase", "ShowGetOrder", "ShowViewShop"};
  return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(Exports, ButtonExportBufferTest, ::testing::Values(ShowPurchase, ShowGetOrder, ShowViewShop),
                         ExportName);

}  // namespace
}  // namespace quillcart
