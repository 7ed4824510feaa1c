#pragma once

// What several fuzz targets share: a store of their own, in a temporary
// folder removed when the process ends, and a prompt layer that answers
// every question at once without showing anything.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/accepting_prompts.h"

namespace quillcart::fuzz {

// Makes a temporary folder for this process, removed at exit; returns its
// path with a trailing "/", or the empty text when none could be made.
inline std::string TemporaryFolder() {
  // Never destroyed: the exit handler below still needs it.
  static const std::string* folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillcart-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return new std::string();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(TemporaryFolder(), ignored);
    });
    return new std::string(pattern + "/");
  }();
  return *folder;
}

// Points the store at a fresh file in the temporary folder and quiets the
// prompt layer.
inline void UseTemporaryStore() {
  static testing::AcceptingPrompter accepting;
  setenv("QUILLCART_STORE", (TemporaryFolder() + "store.db").c_str(), 1);
}

}  // namespace quillcart::fuzz
