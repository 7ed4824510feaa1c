// The purchase button reader and writer, the element-editing operations
// and the Dreamweaver lookups on any bytes, with a private key stored (so
// protected buttons are deciphered): none may fail, write outside its text
// or loop.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "services/encodings.h"
#include "services/store.h"
#include "storefront/purchase_button.h"
#include "storefront/purchase_writer.h"
#include "storefront/store_button.h"
#include "storefront/tag_editing.h"
#include "zovcust.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quillcart::fuzz::UseTemporaryStore();
  quillcart::WriteProductValue("CurrentSerial", "1234");
  quillcart::WriteAccountValue("EncryptionKey", quillcart::EncodeStoredKey("fuzz key"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillcart;
  const std::string html(reinterpret_cast<const char*>(data), size);

  PurchaseButton button(html, "c:\\");
  if (button.option_count < 0 || button.option_count > kMaxOptions) std::abort();
  GetOrderButton orders(html, "");
  ViewShopButton cart(html, "");

  // The writer reads the store on every call, which is slow: run it over
  // one input in eight, with the model just read from that input.
  if (size > 0 && data[0] % 8 == 0) {
    std::string written = html;
    button.quantity_box = !button.quantity_box;
    button.AddOption("Size", "S", 1.5);
    button.personal_message = button.personal_message.empty() ? "Note" : "";
    WritePurchaseButton(button, written);
  }

  std::string edited = html;
  SetTagValue(edited, "price", "$1");
  SetTagAttribute(edited, "additem", "type", "image");
  SetFormTarget(edited, "http://x/o/order.dll");
  RemoveTag(edited, "quantity");
  RemoveNamedTable(edited, "optiontable\"");
  RemoveNamedTable(edited, "personaltable\"");
  SweepOptionElements(edited);
  std::string copy = html;
  BlankComments(copy);
  if (copy.size() != html.size()) std::abort();
  LocateTag(copy, "additem");

  // The exports copy whole values; a buffer as long as the text holds any.
  std::string text = html.substr(0, html.find('\0'));
  std::vector<char> out(text.size() + 1);
  char name[] = "price";
  FindHTMLValue(text.data(), name, out.data());
  FindHTMLButton(text.data(), out.data());
  return 0;
}
