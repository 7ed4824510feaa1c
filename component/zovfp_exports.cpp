// The exports of zovfp: the ten component callbacks, each under its plain
// name and under the name with a leading underscore.

#include <cstdint>
#include <cstdio>
#include <exception>

#include "automation/dbus_page_editor.h"
#include "component/component_callbacks.h"
#include "services/text_codec.h"
#include "services/ui/command_frame.h"
#include "zovcust.h"

namespace quillcart {
namespace {

const ComponentServices& Services() {
  static const ComponentServices services{
      [](StoreComponent button, char* html, char* page) {
        switch (button) {
          case StoreComponent::kPurchase: return ShowPurchase(html, page);
          case StoreComponent::kGetOrders: return ShowGetOrder(html, page);
          case StoreComponent::kViewCart: return ShowViewShop(html, page);
          default: return false;
        }
      },
      [](char* folder) { GetDllPath(folder); },
      [](std::string& url, std::string& error) {
        // The editor names the page as the file system does; the dialogs take
        // the page location as a text of the product.
        if (!DbusPageEditor().CurrentPageUrl(url, error)) return false;
        url = Utf8ToCp1252(url);
        return true;
      },
  };
  return services;
}

template <typename Body>
int32_t Guarded(const char* callback, bool shows_messages, Body&& body) noexcept {
  try {
    // In the page editor, which runs Qt widgets, messages show as its boxes;
    // without a display they go to standard error.
    if (shows_messages) EnsureGui(callback);
    return body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zovfp: %s failed: %s\n", callback, e.what());
  } catch (...) {
    std::fprintf(stderr, "zovfp: %s failed\n", callback);
  }
  return 0;
}

}  // namespace
}  // namespace quillcart

#define ZOVFP_API extern "C" __attribute__((visibility("default")))

#define ZOVFP_CALLBACKS(prefix, component)                                                                 \
  ZOVFP_API int32_t prefix##_Expand(void* output, void* attributes, void*, void*, void* const* host) {     \
    return quillcart::Guarded(#prefix "_Expand", false, [&] {                                                     \
      return quillcart::ExpandComponent(component, output, attributes, host);                              \
    });                                                                                                    \
  }                                                                                                        \
  ZOVFP_API int32_t prefix##_Edit(void* attributes, void* const* host) {                                   \
    return quillcart::Guarded(#prefix "_Edit", true, [&] {                                                       \
      return quillcart::EditComponent(component, attributes, host, quillcart::Services());                 \
    });                                                                                                    \
  }                                                                                                        \
  ZOVFP_API int32_t _##prefix##_Expand(void*, void*, void*, void*, void* const*)                            \
      __attribute__((alias(#prefix "_Expand")));                                                           \
  ZOVFP_API int32_t _##prefix##_Edit(void*, void* const*) __attribute__((alias(#prefix "_Edit")));

ZOVFP_CALLBACKS(zovpur, quillcart::StoreComponent::kPurchase)
ZOVFP_CALLBACKS(zovgetorder, quillcart::StoreComponent::kGetOrders)
ZOVFP_CALLBACKS(zovshop, quillcart::StoreComponent::kViewCart)
ZOVFP_CALLBACKS(zovshiptext, quillcart::StoreComponent::kShippingText)
ZOVFP_CALLBACKS(zovshipdata, quillcart::StoreComponent::kShippingControl)
