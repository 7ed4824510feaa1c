// The desktop's opener gets the address as its one argument, never through a
// shell: a stand-in xdg-open first on PATH writes down what it was given.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "services/prompts.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

TEST(DesktopOpenerTest, TheAddressIsOneArgumentThatNoShellSees) {
  testing::TempStore folder;
  const std::string bin = folder.folder() + "/bin";
  const std::string given = folder.folder() + "/given";
  const std::string touched = folder.folder() + "/touched";
  std::filesystem::create_directories(bin);
  {
    std::ofstream opener(bin + "/xdg-open");
    opener << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << given << ".tmp'\nmv '" << given << ".tmp' '" << given
           << "'\n";
  }
  ::chmod((bin + "/xdg-open").c_str(), 0755);
  const char* path = std::getenv("PATH");
  const std::string saved_path = path ? path : "";
  setenv("PATH", (bin + ":" + saved_path).c_str(), 1);

  // Blanks, a quote, a command separator and a substitution; an e acute in
  // Windows-1252 that the opener receives as UTF-8.
  LaunchDesktopOpener("file:///shop/caf\xe9 page.htm?a='1';touch " + touched + "&b=$(touch " + touched + ")");
  setenv("PATH", saved_path.c_str(), 1);

  std::string text;
  for (int i = 0; i < 500 && text.empty(); ++i) {
    std::ifstream in(given);
    std::stringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(text, "1|file:///shop/caf\xc3\xa9 page.htm?a='1';touch " + touched + "&b=$(touch " + touched + ")|");
  EXPECT_FALSE(std::filesystem::exists(touched));
}

}  // namespace
}  // namespace quillcart
