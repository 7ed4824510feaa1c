#pragma once

// For the upload tests of the store settings: a store whose current merchant
// account is "1234", its administration endpoint pointed at a sandbox
// program that a test starts, in a working folder of the test's own. The
// test binary links the sandbox core (for reading its state file).

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/endpoints.h"
#include "services/http_client.h"
#include "services/library_state.h"
#include "services/store.h"
#include "tests/support/http_work_folder.h"
#include "tests/support/sandbox_process.h"
#include "tests/support/temp_store.h"
#include "sandbox/shop/state.h"
#include "sandbox/shop/shop_db.h"

namespace quillcart::testing {

class UploadSandboxTest : public StoreTest {
 protected:
  // The password the sandbox expects: every character a form body must
  // encode.
  static constexpr const char* kPassword = "a&b=c+d%";

  void SetUp() override {
    UseAccount("1234");
    WriteProductValue(kAdminEndpointName, "http://cart.quillcart.example/a/admin.dll");
  }
  void TearDown() override {
    sandbox_.reset();
    AdminPassword().clear();
  }

  // Starts the sandbox (`more` are further arguments, e.g. a fault) and
  // routes the client's port-80 traffic to it.
  void StartSandbox(const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments = {"--merchant", "1234", "--password", kPassword, "--state",
                                          (work_.path() / "state.txt").string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    sandbox_ = std::make_unique<SandboxProcess>(arguments);
    ASSERT_GT(sandbox_->port(), 0) << "the sandbox did not start";
    ASSERT_TRUE(SetConnectRoute(sandbox_->Route()));
  }

  // Writes values under the merchant account.
  void Store(const std::map<std::string, std::string>& values) {
    std::vector<StoreValue> list;
    for (const auto& [name, text] : values) list.push_back({name, text});
    ASSERT_EQ(WriteAccountValues(list), 0);
  }

  // What the sandbox holds for the merchant: `held` tells whether it holds
  // anything.
  sandbox::MerchantState Held(bool* held = nullptr) {
    sandbox::State state;
    std::string error;
    EXPECT_TRUE(sandbox::ReadStateFile((work_.path() / "state.txt").string(), state, error)) << error;
    auto it = state.merchants.find("1234");
    if (held) *held = it != state.merchants.end();
    return it == state.merchants.end() ? sandbox::MerchantState{} : it->second;
  }

  HttpWorkFolder work_{"quillcart-upload"};
  std::unique_ptr<SandboxProcess> sandbox_;
};

}  // namespace quillcart::testing
