#include "services/endpoints.h"

#include "services/shell.h"
#include "services/store.h"

namespace quillcart {

// The order endpoint defaults to http, while retrieval and administration use https.
std::string DefaultOrderEndpoint() { return std::string("http://") + kServiceHost + "/o/order.dll"; }
std::string DefaultRetrieveEndpoint() {
  return std::string("https://") + kServiceHost + "/g/getorders.dll";
}
std::string DefaultAdminEndpoint() { return std::string("https://") + kServiceHost + "/a/admin.dll"; }

std::string DefaultGuideAddress() { return std::string("https://") + kMakerSiteHost + "/zovguide/zovguide.html"; }

std::string MakerSiteAddress() { return std::string("https://") + kMakerSiteHost + "/"; }

std::string GuideAddress() {
  std::string stored = ReadProductValue(kGuideEndpointName);
  // Only an empty stored value falls back to the default; any other text is used as written.
  return stored.empty() ? DefaultGuideAddress() : stored;
}

std::string LegacyOrderText() { return std::string(kLegacyServiceHost) + "/scripts/zoviis.dll"; }
std::string LegacyAdminText() { return std::string(kLegacyServiceHost) + "/scriptsm/getzoviis.dll"; }
std::string CurrentOrderText() { return std::string(kServiceHost) + "/o/order.dll"; }
std::string CurrentAdminText() { return std::string(kServiceHost) + "/a/admin.dll"; }

const EndpointDefault* EndpointDefaults() {
  // A function-local static built on the first call; the array's order is the order in which
  // defaults are read and written.
  static const EndpointDefault kDefaults[kEndpointCount] = {
      {kOrderEndpointName, DefaultOrderEndpoint()},
      {kRetrieveEndpointName, DefaultRetrieveEndpoint()},
      {kAdminEndpointName, DefaultAdminEndpoint()},
  };
  return kDefaults;
}

std::string MakerPageFile(const std::string& path) {
  static const struct {
    const char* path;
    const char* file;
  } kPages[] = {
      {"/web/support", "support.html"},
      {"/web/tour", "guide.html"},
      {"/web/support/ver5/fp/tutorial.asp", "tutorial.html"},
      {"/web/support/ver5/dw/tutorial.asp", "tutorial-dreamweaver.html"},
      {"/web/support/ver5/purchase.asp", "purchase.html"},
      {"/web/support/ver5/viewshopcart.asp", "viewshopcart.html"},
      {"/web/support/ver5/vieworders.asp", "vieworders.html"},
      {"/web/support/ver5/colors.asp", "colors.html"},
      {"/web/support/ver5/security.asp", "security.html"},
      {"/web/support/ver5/checkout.asp", "checkout.html"},
      {"/web/support/ver5/rate.asp", "shipping-rate.html"},
      {"/web/support/ver5/multirate.asp", "shipping-multirate.html"},
      {"/web/support/ver5/singlechart.asp", "shipping-singlechart.html"},
      {"/web/support/ver5/multiplechart.asp", "shipping-multiplechart.html"},
      {"/web/support/ver5/ups.asp", "shipping-ups.html"},
      {"/web/support/ver5/userchoice.asp", "shipping-userchoice.html"},
      {"/web/support/ver5/handling.asp", "handling.html"},
      {"/web/support/ver5/discount.asp", "discount.html"},
      {"/web/support/ver5/upgrade.asp", "upgrade.html"},
  };
  for (const auto& page : kPages) {
    // Paths match exactly, letter case included, so "/web/Support" gets index.html.
    if (path == page.path) return page.file;
  }
  return "index.html";
}

std::string MakerPage(const std::string& path) {
  std::string url = "file://";
  for (char c : ModuleFolder("zovcust") + "pages/" + MakerPageFile(path)) {
    // Only what would end or split the address is escaped.
    if (c == ' ' || c == '%' || c == '#' || c == '?') {
      static const char kHex[] = "0123456789ABCDEF";
      url += '%';
      url += kHex[static_cast<unsigned char>(c) >> 4];
      url += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      url += c;
    }
  }
  return url;
}

std::vector<StoreValue> MissingEndpointDefaults() {
  const EndpointDefault* defaults = EndpointDefaults();
  std::vector<std::string> names;
  for (int i = 0; i < kEndpointCount; ++i) names.push_back(defaults[i].name);
  std::vector<std::string> stored = ReadRegistryTexts(kMachineRoot, kProductKeyPath, names);
  std::vector<StoreValue> missing;
  // stored is indexed by position, so the read is taken to return one text per name in the order
  // asked.
  for (int i = 0; i < kEndpointCount; ++i)
    if (stored[i].empty()) missing.push_back({defaults[i].name, defaults[i].url});
  return missing;
}

void WriteEndpointDefaults() {
  std::vector<StoreValue> missing = MissingEndpointDefaults();
  // Nothing is written when every endpoint already holds a value.
  if (!missing.empty()) WriteRegistryTexts(kMachineRoot, kProductKeyPath, missing);
}

}  // namespace quillcart
