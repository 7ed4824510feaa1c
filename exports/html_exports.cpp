// The field lookups Dreamweaver's extension calls: no dialog, no command
// frame, nothing shown.

#include <exception>
#include <string>

#include "exports/caller_buffer.h"
#include "services/store.h"
#include "services/text_ops.h"
#include "storefront/button_survey.h"
#include "storefront/field_protection.h"
#include "storefront/html_scanner.h"
#include "zovcust.h"

namespace quillcart {
namespace {

// Copies `text` with its NUL into the caller's buffer. Its size is not
// passed: the caller sizes it for the longest attribute of its HTML, and
// nothing found in a page is longer than the page.
void CopyOut(const std::string& text, const std::string& page, char* out) {
  if (!CopyToCaller(text, out, page.size() + 1)) out[0] = '\0';
}

bool FieldValue(const std::string& html, const std::string& name, std::string& value) {
  const bool found = FindFieldAttribute(html, name, "value", value);
  if (FoldCase(html).find("zovkey") != std::string::npos && IsProtectedFieldName(name)) {
    const std::string key = StoredPrivateKey();
    if (!key.empty()) value = DecipherField(value, key);
  }
  return found;
}

}  // namespace
}  // namespace quillcart

using quillcart::CopyOut;

ZOVCUST_API bool FindHTMLValue(char* html, char* name, char* value) {
  if (!html || !name || !value) return false;
  try {
    std::string found_value;
    const bool found = quillcart::FieldValue(html, name, found_value);
    CopyOut(found_value, html, value);
    return found;
  } catch (...) {
    value[0] = '\0';
    return false;
  }
}

ZOVCUST_API bool FindHTMLButton(char* html, char* result) {
  if (!html || !result) return false;
  try {
    const std::string page = html;
    for (const char* button : {"additem", "openshopcart", "getorders"}) {
      std::string type;
      if (!quillcart::FindFieldAttribute(page, button, "type", type)) continue;
      std::string shown;
      bool found = false;
      if (quillcart::FoldCase(type) == "image") {
        found = quillcart::FindFieldAttribute(page, button, "src", shown);
      } else {
        found = quillcart::FieldValue(page, button, shown);
      }
      CopyOut(shown, page, result);
      return found;
    }
    result[0] = '\0';
    return false;
  } catch (...) {
    result[0] = '\0';
    return false;
  }
}
