#pragma once

// The parts of a command's start and of the address exports that need no
// window: the first-run tutorial marker, the version record and endpoint
// defaults, the tutorial pages and the order list and administration
// addresses. The widgets of the command frame call these.

#include <string>

namespace quillcart {

// Stored names (product key).
inline constexpr const char* kTutorialValueName = "Zov50Tutorial";
inline constexpr const char* kCurrentVersionName = "CurrentVersion";
inline constexpr const char* kTutorialDone = "done";

// True while the first-run tutorial offer is still to be made: the stored
// marker is not exactly "done" (letter case as written).
bool TutorialOfferPending();

// Writes the marker "done"; the offer is never made again. The store's
// status is not reported.
void MarkTutorialDone();

// The tutorial page of the maker's web site for the editor in use.
std::string TutorialPage(bool dreamweaver_running);

// The steps of a command start after the tutorial offer: writes the
// "FileVersion" of the library's own file (empty when it carries none) to
// `CurrentVersion`, then the default of each endpoint that is empty, in the
// order nCGIPATH, nCGIRetrieve, nAdminURL.
void RecordVersionAndEndpoints();

// The order list page of merchant account `account`: the stored retrieval
// endpoint, "?m=", Encode64 of the account, "&p=&f=getorders&".
std::string OrderListAddress(const std::string& account);

// The merchant administration page: the stored administration endpoint,
// "?m=", Encode64 of the account, "&p=&f=&".
std::string AdminPageAddress(const std::string& account);

}  // namespace quillcart
