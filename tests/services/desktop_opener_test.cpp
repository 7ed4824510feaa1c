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

// A stand-in opener first on PATH: `script` is its body.
class StandInOpener {
 public:
  explicit StandInOpener(const std::string& script) {
    const std::string bin = folder_.folder() + "/bin";
    std::filesystem::create_directories(bin);
    if (!script.empty()) {
      std::ofstream opener(bin + "/xdg-open");
      opener << "#!/bin/sh\n" << script << "\n";
      opener.close();
      ::chmod((bin + "/xdg-open").c_str(), 0755);
    }
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    // Without a script the folder holds no opener and PATH names nothing else.
    setenv("PATH", script.empty() ? bin.c_str() : (bin + ":" + saved_path_).c_str(), 1);
  }
  ~StandInOpener() { setenv("PATH", saved_path_.c_str(), 1); }

 private:
  testing::TempStore folder_;
  std::string saved_path_;
};

TEST(DesktopOpenerTest, TellsWhatFailedWhenTheBrowserCannotBeOpened) {
  struct Case {
    const char* name;
    const char* script;  // empty: no opener at all
    bool opened;
    const char* failure;  // a piece of the failure text
    const char* not_in_failure;
  };
  const Case cases[] = {
      {"opened and handed over", "exit 0", true, "", ""},
      {"a browser that stays open", "sleep 3", true, "", ""},
      {"the browser refuses to run as root",
       "echo '/usr/bin/chromium: 9: [: unexpected operator' >&2\n"
       "echo '[19652:19652:1213/190100.081214:ERROR:zygote_host_impl_linux.cc:103] Running as root without "
       "--no-sandbox is not supported.' >&2\nexit 4",
       false, "the browser did not start (xdg-open status 4): Running as root without --no-sandbox is not supported.",
       "[19652"},
      {"no browser to open it",
       "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3", false,
       "no browser or other program was found to open it (xdg-open status 3): xdg-open: no method available for "
       "opening 'http://127.0.0.1:47862/g/getorders.dll'",
       ""},
      {"an opener that dies", "kill -9 $$", false, "the opener ended with status 137", ""},
      {"no opener installed", "", false, "the opener xdg-open could not be started (No such file or directory)",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandInOpener opener(c.script);
    std::string failure;
    EXPECT_EQ(LaunchDesktopOpener("http://127.0.0.1:47862/g/getorders.dll", &failure, /*watch_ms=*/500), c.opened);
    EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
    if (*c.not_in_failure) {
      EXPECT_EQ(failure.find(c.not_in_failure), std::string::npos) << failure;
    }
  }
}

}  // namespace
}  // namespace quillcart
