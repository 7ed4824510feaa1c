// Every settings upload against a service that answers with an error page:
// the page may even hold the word of success, but a status of 400 or above
// is a failed upload, and the failure names the status.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "services/endpoints.h"
#include "services/http_client.h"
#include "services/library_state.h"
#include "services/store.h"
#include "settings/admin_post.h"
#include "settings/security_settings.h"
#include "settings/shipping_upload.h"
#include "settings/shop_colors.h"
#include "tests/support/http_work_folder.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

using ::testing::HasSubstr;
using testing::RawHttpServer;

// name becomes the test's suffix, and status_line is what the raw server sends after the HTTP
// version.
struct StatusCase {
  const char* name;
  const char* status_line;
  long status;  // what the upload reports; 0 for an accepted one
};

// The raw server answers every request with the case's status and a body holding
// kChangedAnswerMarker. Only the status can then mark a refusal. Port 80 is routed to the local
// server, and the admin password is preset for the colours and security uploads.
class UploadStatusTest : public testing::StoreTest, public ::testing::WithParamInterface<StatusCase> {
 protected:
  void SetUp() override {
    UseAccount("1234");
    WriteProductValue(kAdminEndpointName, "http://cart.quillcart.example/a/admin.dll");
    AdminPassword() = "pw";
    server_ = std::make_unique<RawHttpServer>(
        RawHttpServer::Response(GetParam().status_line, std::string("<p>") + kChangedAnswerMarker + "</p>"));
    ASSERT_TRUE(SetConnectRoute(":80:127.0.0.1:" + std::to_string(server_->port())));
  }
  void TearDown() override { AdminPassword().clear(); }

  // Any nonzero expected status means the upload must be reported as refused.
  bool Refused() const { return GetParam().status != 0; }

  testing::HttpWorkFolder work_{"quillcart-upload-status"};
  std::unique_ptr<RawHttpServer> server_;
};

// status starts at -1 and is checked only on refusal, where it must carry the server's code.
TEST_P(UploadStatusTest, Colours) {
  long status = -1;
  EXPECT_EQ(UploadShopColors(ShopColorsText(UnsetShopColors()), nullptr, &status), !Refused());
  if (Refused()) {
    EXPECT_EQ(status, GetParam().status);
  }
}

TEST_P(UploadStatusTest, Security) {
  long status = -1;
  SecurityUploadOutcome outcome = UploadSecuritySettings(SecurityMode::kStandard, "", "", nullptr, &status);
  EXPECT_EQ(outcome, Refused() ? SecurityUploadOutcome::kRefused : SecurityUploadOutcome::kAccepted);
  if (Refused()) {
    EXPECT_EQ(status, GetParam().status);
  }
}

// Shipping asks for the password itself; on refusal its warning must end with the status sentence
// that WithErrorStatus builds.
TEST_P(UploadStatusTest, Shipping) {
  testing::ScriptedPrompter prompts;
  prompts.ExpectPassword(true, "pw");
  if (Refused()) prompts.ExpectMessage(kShippingUploadWarning);
  ShippingUploadOutcome outcome = UploadShippingSettings(nullptr, 5, 1);
  EXPECT_EQ(outcome, Refused() ? ShippingUploadOutcome::kFailed : ShippingUploadOutcome::kDone);
  if (Refused()) {
    EXPECT_THAT(prompts.shown().back().text, HasSubstr("HTTP status " + std::to_string(GetParam().status) + "."));
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, UploadStatusTest,
                         ::testing::Values(StatusCase{"Accepted", "200 OK", 0},
                                           StatusCase{"BadRequest", "400 Bad Request", 400},
                                           StatusCase{"NotFound", "404 Not Found", 404},
                                           StatusCase{"ServerError", "500 Internal Server Error", 500},
                                           StatusCase{"Unavailable", "503 Service Unavailable", 503}),
                         [](const ::testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

// Only codes of 400 and above add the sentence, after two spaces. 0, 200 and 399 leave the text as
// given.
TEST(WithErrorStatus, NamesOnlyAnErrorStatus) {
  struct Case {
    long status;
    const char* text;
  } cases[] = {
      {0, "Failed."},
      {200, "Failed."},
      {399, "Failed."},
      {400, "Failed.  The service answered with HTTP status 400."},
      {503, "Failed.  The service answered with HTTP status 503."},
  };
  for (const Case& c : cases) EXPECT_EQ(WithErrorStatus("Failed.", c.status), c.text) << c.status;
}

}  // namespace
}  // namespace quillcart
