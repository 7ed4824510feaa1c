#pragma once

// The component callbacks behind the exports of zovfp: editing and expanding
// the five store components in a page. The page editor hands each callback
// the component's attribute dictionary and its table of host functions; the
// library's dialogs, its folder and the page's address come in from outside
// so that tests can run the callbacks against a host of their own. Texts are
// Windows-1252.

#include <cstdint>
#include <functional>
#include <string>

namespace quillcart {

enum class StoreComponent { kPurchase, kGetOrders, kViewCart, kShippingText, kShippingControl };

// The host's table of function pointers, as the page editor passes it.
using HostCallbackTable = void* const*;

// The host functions the callbacks use, by their place in the table.
inline constexpr int kHostWriteOutput = 7;     // int (void* output, const char* text)
inline constexpr int kHostGetAttribute = 10;   // const char* (void* attributes, const char* key)
inline constexpr int kHostSetAttribute = 12;   // int (void* attributes, const char* key, const char* value)

using HostWriteOutput = int32_t (*)(void* output, const char* text);
using HostGetAttribute = const char* (*)(void* attributes, const char* key);
using HostSetAttribute = int32_t (*)(void* attributes, const char* key, const char* value);

// What the callbacks need from outside the page editor.
struct ComponentServices {
  // The button dialog of a component (ShowPurchase, ShowGetOrder,
  // ShowViewShop): true when the user confirmed and `html` holds the new HTML.
  std::function<bool(StoreComponent button, char* html, char* page)> show_dialog;
  // GetDllPath: the library's folder with its trailing separator.
  std::function<void(char* folder)> library_folder;
  // The address of the page at the top of the editor; false with a sentence
  // for the user in `error` when the editor cannot say.
  std::function<bool(std::string& url, std::string& error)> page_url;
};

// The preview the page editor shows for the component: its picture in the
// library folder `folder` (with trailing separator), or its fallback text
// when the folder is empty.
std::string ComponentPreview(StoreComponent component, const std::string& folder);

// The edit callback: 1 when the component was changed, 0 when not.
int32_t EditComponent(StoreComponent component, void* attributes, HostCallbackTable host,
                      const ComponentServices& services);

// The expand callback: nothing for a button (non-zero), the stored HTML for
// a shipping placeholder (the host's answer).
int32_t ExpandComponent(StoreComponent component, void* output, void* attributes, HostCallbackTable host);

}  // namespace quillcart
