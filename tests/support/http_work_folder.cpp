/*
 * Gives each posting test its own empty working folder under the system temp directory, makes it
 * the process's current directory and removes proxy variables from the environment. On destruction
 * it clears the connect route, returns to the earlier directory and deletes the folder. Read
 * returns a whole file from the folder.
 */
#include "tests/support/http_work_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "services/http_client.h"

namespace quillcart::testing {

HttpWorkFolder::HttpWorkFolder(const std::string& tag) {
  previous_ = std::filesystem::current_path();
  // Joining tag, process id and test name keeps parallel test processes, and the tests within one
  // binary, in different folders.
  folder_ = std::filesystem::temp_directory_path() /
            (tag + "-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Removing first clears anything left by an earlier run with the same name.
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  std::filesystem::current_path(folder_);
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    ::unsetenv(name);
  }
}

HttpWorkFolder::~HttpWorkFolder() {
  SetConnectRoute("");
  std::filesystem::current_path(previous_);
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing inside the destructor.
  std::filesystem::remove_all(folder_, ec);
}

std::string HttpWorkFolder::Read(const std::string& name) const {
  std::ifstream in(folder_ / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace quillcart::testing
