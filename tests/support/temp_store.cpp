/*
 * Points QUILLCART_STORE at store.db inside a fresh mkdtemp folder for the fixture's lifetime. On
 * destruction it puts back the variable's earlier value, or unsets it if it had none. StoreTest
 * adds a step that makes an account current in that store.
 */
#include "tests/support/temp_store.h"

#include <cstdlib>
#include <filesystem>

#include "services/account.h"

namespace quillcart::testing {

TempStore::TempStore() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillcart-test-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so it needs the writable buffer that data() gives on a
  // non-const string.
  char* made = mkdtemp(pattern.data());
  folder_ = made ? made : std::filesystem::temp_directory_path().string();
  path_ = folder_ + "/store.db";
  if (const char* old = std::getenv("QUILLCART_STORE")) {
    previous_ = old;
    // had_previous_ tells an unset variable apart from one set to an empty value.
    had_previous_ = true;
  }
  setenv("QUILLCART_STORE", path_.c_str(), 1);
}

TempStore::~TempStore() {
  if (had_previous_) setenv("QUILLCART_STORE", previous_.c_str(), 1);
  else unsetenv("QUILLCART_STORE");
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void StoreTest::UseAccount(const std::string& number, const std::string& name) {
  // On failure, ASSERT ends only this helper. The calling test goes on unless it checks
  // HasFatalFailure.
  ASSERT_EQ(SetCurrentAccount(number, name), 0);
}

}  // namespace quillcart::testing
