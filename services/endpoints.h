#pragma once

// The hosted service's endpoints and the maker's web site, kept in one
// place. The host names lie under the reserved .example domain, so nothing
// built from a default can ever reach a third party; a merchant points the
// stored values at the real service (or at the local sandbox).

#include <string>
#include <vector>

#include "services/store.h"

namespace quillcart {

inline constexpr const char* kServiceHost = "cart.quillcart.example";
inline constexpr const char* kLegacyServiceHost = "cgi.quillcart-legacy.example";

// Stored names of the three endpoint values (product key).
inline constexpr const char* kOrderEndpointName = "nCGIPATH";
inline constexpr const char* kRetrieveEndpointName = "nCGIRetrieve";
inline constexpr const char* kAdminEndpointName = "nAdminURL";

struct EndpointDefault {
  const char* name;  // stored value name
  std::string url;   // the default written when the value is empty
};

// The three endpoints, in the order BeginCommand writes their defaults.
const EndpointDefault* EndpointDefaults();  // three entries
constexpr int kEndpointCount = 3;

std::string DefaultOrderEndpoint();     // http, "/o/order.dll"
std::string DefaultRetrieveEndpoint();  // https, "/g/getorders.dll"
std::string DefaultAdminEndpoint();     // https, "/a/admin.dll"

// The maker's online guide, which every generated checkout page links for
// the designer; shoppers see the link once the page is uploaded, so it is an
// address on the maker's web site, never a local file. A merchant may point
// the stored value elsewhere; an empty value means the default.
inline constexpr const char* kMakerSiteHost = "www.quillcart.example";
inline constexpr const char* kGuideEndpointName = "nGuideURL";
std::string DefaultGuideAddress();  // https, maker's site, "/zovguide/zovguide.html"
std::string GuideAddress();         // the stored nGuideURL, else DefaultGuideAddress()
std::string MakerSiteAddress();     // https, maker's site, "/"

// The legacy service's order and administration addresses (host and path,
// no scheme) that page conversion rewrites, and what replaces them.
std::string LegacyOrderText();   // legacy host + "/scripts/zoviis.dll"
std::string LegacyAdminText();   // legacy host + "/scriptsm/getzoviis.dll"
std::string CurrentOrderText();  // service host + "/o/order.dll"
std::string CurrentAdminText();  // service host + "/a/admin.dll"

// The maker's pages (tutorial, support, guide, home and the dialogs' help
// links) ship with the product, in the folder "pages" beside the library:
// the file:// address of the local page that stands for the site path
// `path` (the home page for a path it does not know).
std::string MakerPage(const std::string& path);

// The file name in that folder for a site path.
std::string MakerPageFile(const std::string& path);

// The defaults of the endpoints whose stored value is empty, read in one
// open of the store.
std::vector<StoreValue> MissingEndpointDefaults();

// Writes each endpoint's default under its name when the stored value is
// empty; a value that is not empty is never changed.
void WriteEndpointDefaults();

}  // namespace quillcart
