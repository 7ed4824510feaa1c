// The button survey on any page, with and without a private key: forms are
// reported in page order, each at a "<" of the page and on the line its
// line ends before it say, and a check is only judged where a key deciphers
// the values.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "storefront/button_survey.h"

using namespace quillcart;

namespace {

void Survey(const std::string& page, const std::string& key) {
  std::size_t after = 0;
  int line = 1;
  for (const SurveyedButton& button :
       SurveyStoreButtons(page, key, "1234", "http://127.0.0.1/o/order.dll", "http://127.0.0.1/o/retrieve.dll")) {
    if (button.offset < after || button.offset >= page.size() || page[button.offset] != '<') std::abort();
    if (button.line < line) std::abort();
    if (button.line != 1 + std::count(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(button.offset), '\n'))
      std::abort();
    if (key.empty() && (button.protection == ProtectionVerdict::kMatch ||
                        button.protection == ProtectionVerdict::kMismatch)) {
      std::abort();
    }
    StoreFormKindName(button.kind);
    EndpointVerdictName(button.endpoint);
    ProtectionVerdictName(button.protection);
    after = button.offset + 1;
    line = button.line;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  Survey(page, "");
  Survey(page, "fuzz key");
  return 0;
}
