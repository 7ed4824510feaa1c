/*
 * Holds the small store steps a command runs. The tutorial marker is read and written in the
 * product key, and the version and the missing endpoint defaults go out together in one store
 * write. Account addresses are built from the stored endpoints.
 */
#include "services/command_steps.h"

#include "services/encodings.h"
#include "services/endpoints.h"
#include "services/shell.h"
#include "services/store.h"
#include "services/version_info.h"

namespace quillcart {

bool TutorialOfferPending() { return ReadProductValue(kTutorialValueName) != kTutorialDone; }

void MarkTutorialDone() { WriteProductValue(kTutorialValueName, kTutorialDone); }

std::string TutorialPage(bool dreamweaver_running) {
  return MakerPage(dreamweaver_running ? "/web/support/ver5/dw/tutorial.asp"
                                       : "/web/support/ver5/fp/tutorial.asp");
}

void RecordVersionAndEndpoints() {
  // One read and one write of the store at every command start.
  std::vector<StoreValue> values = MissingEndpointDefaults();
  values.insert(values.begin(), {kCurrentVersionName, ReadVersionInfo(LibraryFilePath()).file_version});
  WriteRegistryTexts(kMachineRoot, kProductKeyPath, values);
}

std::string OrderListAddress(const std::string& account) {
  // An account "ab" encodes to "YWI-", giving the stored endpoint followed by
  // "?m=YWI-&p=&f=getorders&".
  return ReadProductValue(kRetrieveEndpointName) + "?m=" + Encode64(account) + "&p=&f=getorders&";
}

std::string AdminPageAddress(const std::string& account) {
  return ReadProductValue(kAdminEndpointName) + "?m=" + Encode64(account) + "&p=&f=&";
}

}  // namespace quillcart
