#include "services/endpoints.h"

#include "services/store.h"

namespace quillcart {

std::string DefaultOrderEndpoint() { return std::string("http://") + kServiceHost + "/o/order.dll"; }
std::string DefaultRetrieveEndpoint() {
  return std::string("https://") + kServiceHost + "/g/getorders.dll";
}
std::string DefaultAdminEndpoint() { return std::string("https://") + kServiceHost + "/a/admin.dll"; }

std::string LegacyOrderText() { return std::string(kLegacyServiceHost) + "/scripts/zoviis.dll"; }
std::string LegacyAdminText() { return std::string(kLegacyServiceHost) + "/scriptsm/getzoviis.dll"; }
std::string CurrentOrderText() { return std::string(kServiceHost) + "/o/order.dll"; }
std::string CurrentAdminText() { return std::string(kServiceHost) + "/a/admin.dll"; }

const EndpointDefault* EndpointDefaults() {
  static const EndpointDefault kDefaults[kEndpointCount] = {
      {kOrderEndpointName, DefaultOrderEndpoint()},
      {kRetrieveEndpointName, DefaultRetrieveEndpoint()},
      {kAdminEndpointName, DefaultAdminEndpoint()},
  };
  return kDefaults;
}

std::string MakerPage(const std::string& path) {
  return std::string("http://") + kMakerHost + (path.empty() ? "/" : path);
}

void WriteEndpointDefaults() {
  const EndpointDefault* defaults = EndpointDefaults();
  for (int i = 0; i < kEndpointCount; ++i) {
    if (ReadProductValue(defaults[i].name).empty()) WriteProductValue(defaults[i].name, defaults[i].url);
  }
}

}  // namespace quillcart
