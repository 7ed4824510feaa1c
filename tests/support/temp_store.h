#pragma once

// A fresh configuration store in a temporary folder for one test, named by
// QUILLCART_STORE while the fixture lives.

#include <gtest/gtest.h>

#include <string>

namespace quillcart::testing {

class TempStore {
 public:
  TempStore();
  ~TempStore();
  TempStore(const TempStore&) = delete;
  TempStore& operator=(const TempStore&) = delete;

  const std::string& folder() const { return folder_; }
  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
  std::string previous_;
  bool had_previous_ = false;
};

// A test fixture with its own store and, optionally, a merchant account.
class StoreTest : public ::testing::Test {
 protected:
  // Makes `number` the current merchant account, named `name`.
  void UseAccount(const std::string& number, const std::string& name = "Acme Widgets");

  TempStore store_;
};

}  // namespace quillcart::testing
