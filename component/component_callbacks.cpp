/*
 * Answers a host page editor's edit and expand requests for store components, calling the host
 * only through the function table it passes. EditComponent sends the two shipping placeholders to
 * a warning that still refreshes their attributes. Buttons go to an edit in which the S-HTML
 * attribute is copied into a fixed buffer, edited in place by the services' dialog and written
 * back. Both paths that change attributes set PREVIEW from ComponentPreview, which shows a picture
 * from the library folder or, without a folder, bold text. ExpandComponent writes only a
 * placeholder's S-HTML to the host output.
 */
#include "component/component_callbacks.h"

#include <cstring>
#include <vector>

#include "services/prompts.h"

namespace quillcart {
namespace {

// The button HTML crosses into the library in a buffer of this size.
constexpr std::size_t kButtonBufferSize = 4096;
// The library folder is read into a zero-filled buffer of this size.
constexpr std::size_t kFolderBufferSize = 512;

struct ComponentTraits {
  const char* picture;
  const char* fallback;
};

// Each component's preview picture file and the bold text shown when no library folder is known.
ComponentTraits Traits(StoreComponent component) {
  switch (component) {
    case StoreComponent::kPurchase: return {"zovpurchase.gif", "<b>Purchase Button</b>"};
    case StoreComponent::kGetOrders: return {"zovgetorders.gif", "<b>Get Orders</b>"};
    case StoreComponent::kViewCart: return {"zovshopcart.gif", "<b>View Shopping Cart</b>"};
    case StoreComponent::kShippingText: return {"zovshiptext.gif", "<b>[Shipping Text]</b>"};
    case StoreComponent::kShippingControl: return {"zovshipdata.gif", "<b>[Shipping Control]</b>"};
  }
  return {"", ""};
}

template <typename Function>
Function HostEntry(HostCallbackTable host, int index) {
  // Reads the table slot at index as the given function type, which must match what the host put
  // in that slot.
  return reinterpret_cast<Function>(host[index]);
}

std::string LibraryPreview(StoreComponent component, const ComponentServices& services) {
  std::vector<char> folder(kFolderBufferSize, '\0');
  // Without a folder callback the buffer stays empty and the preview falls back to text; strnlen
  // stops at the buffer end if no terminator was written.
  if (services.library_folder) services.library_folder(folder.data());
  return ComponentPreview(component, std::string(folder.data(), strnlen(folder.data(), folder.size())));
}

void MarkEdited(StoreComponent component, void* attributes, HostCallbackTable host,
                const ComponentServices& services) {
  // Clears ClientSide and refreshes PREVIEW on the component's attributes.
  auto set = HostEntry<HostSetAttribute>(host, kHostSetAttribute);
  set(attributes, "ClientSide", "");
  set(attributes, "PREVIEW", LibraryPreview(component, services).c_str());
}

int32_t EditPlaceholder(StoreComponent component, void* attributes, HostCallbackTable host,
                        const ComponentServices& services) {
  MarkEdited(component, attributes, host, services);
  MessageRequest request;
  request.caption = "Warning";
  request.text = component == StoreComponent::kShippingText
                     ? "You cannot edit this control.  Place it where you want to display the Shipping Prompt."
                     : "You cannot edit this control.  Place it where you want to display the Shipping control.";
  Prompts().Message(request);
  // Returns 1 although the user edited nothing, after the attributes were refreshed.
  return 1;
}

int32_t EditButton(StoreComponent component, void* attributes, HostCallbackTable host,
                   const ComponentServices& services) {
  const char* stored = HostEntry<HostGetAttribute>(host, kHostGetAttribute)(attributes, "S-HTML");
  std::string html = stored ? stored : "";
  // The buffer needs room for the terminating zero, so at most 4,095 characters fit; longer HTML
  // is left as it is and 0 returned.
  if (html.size() >= kButtonBufferSize) {
    ShowMessage("Warning", "This store button's HTML is " + std::to_string(html.size()) +
                               " characters long; Quillcart edits buttons of at most 4,095 characters.",
                PromptIcon::kWarning);
    return 0;
  }
  std::string url;
  std::string error;
  if (!services.page_url || !services.page_url(url, error)) {
    ShowMessage("Warning", "The page's address could not be had from the page editor, so the button is not "
                           "edited.\n" + error, PromptIcon::kWarning);
    return 0;
  }
  std::vector<char> buffer(kButtonBufferSize, '\0');
  // The zero-filled buffer keeps the copy terminated; the dialog edits it in place.
  std::memcpy(buffer.data(), html.data(), html.size());
  // The address goes to the dialog as a writable, zero-terminated copy.
  std::vector<char> page(url.begin(), url.end());
  page.push_back('\0');
  // A missing dialog, or one that returns false, leaves the attributes unchanged.
  if (!services.show_dialog || !services.show_dialog(component, buffer.data(), page.data())) return 0;
  std::string edited(buffer.data(), strnlen(buffer.data(), buffer.size()));
  HostEntry<HostSetAttribute>(host, kHostSetAttribute)(attributes, "S-HTML", edited.c_str());
  MarkEdited(component, attributes, host, services);
  return 1;
}

}  // namespace

std::string ComponentPreview(StoreComponent component, const std::string& folder) {
  ComponentTraits traits = Traits(component);
  // The folder is joined to the picture name with nothing between, so it must end with its own
  // separator.
  if (folder.empty()) return traits.fallback;
  return "<img border=0 src=\"" + folder + traits.picture + "\">";
}

int32_t EditComponent(StoreComponent component, void* attributes, HostCallbackTable host,
                      const ComponentServices& services) {
  if (!host) return 0;
  switch (component) {
    case StoreComponent::kShippingText:
    case StoreComponent::kShippingControl:
      return EditPlaceholder(component, attributes, host, services);
    default:
      return EditButton(component, attributes, host, services);
  }
}

int32_t ExpandComponent(StoreComponent component, void* output, void* attributes, HostCallbackTable host) {
  // Buttons need no expansion and report 1 without writing; a placeholder returns whatever the
  // host's writer returns.
  if (component != StoreComponent::kShippingText && component != StoreComponent::kShippingControl) return 1;
  if (!host) return 0;
  const char* stored = HostEntry<HostGetAttribute>(host, kHostGetAttribute)(attributes, "S-HTML");
  // A placeholder carries no HTML of its own; hand the host no null text.
  return HostEntry<HostWriteOutput>(host, kHostWriteOutput)(output, stored ? stored : "");
}

}  // namespace quillcart
