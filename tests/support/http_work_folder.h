#pragma once

// For tests that post: a fresh working folder (so "oxm.log" is the test's
// own), no proxy from the environment, and no connection route left behind.
// The previous working folder comes back on destruction.

#include <filesystem>
#include <string>

namespace quillcart::testing {

class HttpWorkFolder {
 public:
  // `tag` names the folder, with the process id and the running test's name.
  explicit HttpWorkFolder(const std::string& tag);
  ~HttpWorkFolder();
  HttpWorkFolder(const HttpWorkFolder&) = delete;
  HttpWorkFolder& operator=(const HttpWorkFolder&) = delete;

  const std::filesystem::path& path() const { return folder_; }

  // The whole text of a file in the folder ("" when it is missing).
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path previous_;
  std::filesystem::path folder_;
};

}  // namespace quillcart::testing
