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

std::vector<StoreValue> MissingEndpointDefaults() {
  const EndpointDefault* defaults = EndpointDefaults();
  std::vector<std::string> names;
  for (int i = 0; i < kEndpointCount; ++i) names.push_back(defaults[i].name);
  std::vector<std::string> stored = ReadRegistryTexts(kMachineRoot, kProductKeyPath, names);
  std::vector<StoreValue> missing;
  for (int i = 0; i < kEndpointCount; ++i)
    if (stored[i].empty()) missing.push_back({defaults[i].name, defaults[i].url});
  return missing;
}

void WriteEndpointDefaults() {
  std::vector<StoreValue> missing = MissingEndpointDefaults();
  if (!missing.empty()) WriteRegistryTexts(kMachineRoot, kProductKeyPath, missing);
}

}  // namespace quillcart
