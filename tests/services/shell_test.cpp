/*
 * Tests the shell helpers: cutting a path down to its folder, finding the file and folder of a
 * loaded library by its short name, and opening an address in the browser. Library lookup is
 * checked against the C library, a name nothing matches, and a test library loaded through a path
 * with parent and dot steps. Browser opening is driven by a scripted prompter that expects each
 * browser call and each message in order and records what was shown.
 */
#include "services/shell.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "quillcart_test_paths.h"
#include "services/library_state.h"
#include "services/prompts.h"
#include "tests/support/scripted_prompts.h"

namespace quillcart {
namespace {

struct FolderCase {
  const char* name;
  const char* path;
  const char* folder;
};

class FolderOfTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderOfTest, KeepsUpToTheLastSeparator) { EXPECT_EQ(FolderOf(GetParam().path), GetParam().folder); }

// Only '/' counts as a separator: a backslash path has no folder, and a path without any separator
// gives the empty text.
INSTANTIATE_TEST_SUITE_P(
    Paths, FolderOfTest,
    ::testing::Values(FolderCase{"LibraryFile", "/usr/lib/quillcart/libzovcust.so", "/usr/lib/quillcart/"},
                      FolderCase{"AtTheRoot", "/zov", "/"},
                      FolderCase{"NoSeparator", "libzovcust.so", ""},
                      FolderCase{"Empty", "", ""},
                      FolderCase{"BackslashIsNoSeparator", "C:\\WINDOWS\\zovcust.dll", ""}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// The program folder is bin/ under the build folder, with its trailing slash.
TEST(ModuleFolder, ProgramFolderIsWhereThisProgramLies) {
  EXPECT_EQ(ProgramFolder(), std::string(QUILLCART_BINARY_DIR) + "/bin/");
}

// A name that matches no loaded library gives no path, and its folder, like that of the empty
// name, falls back to the program's own folder.
TEST(ModuleFolder, UnknownModuleFallsBackToTheProgramFolder) {
  EXPECT_EQ(ModulePath("zov-no-such-module"), "");
  EXPECT_EQ(ModuleFolder("zov-no-such-module"), ProgramFolder());
  EXPECT_EQ(ModuleFolder(""), ProgramFolder());
}

TEST(ModuleFolder, FindsALoadedLibraryByItsName) {
  // The C library is loaded in every program, under a versioned file name.
  std::string path = ModulePath("c");
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  EXPECT_NE(path.find("/libc.so"), std::string::npos);
  EXPECT_EQ(ModuleFolder("c"), FolderOf(path));
  // A name that only starts like a loaded library's does not match it.
  EXPECT_EQ(ModulePath("libc.s"), "");
}

// Programs load the installed library through "$ORIGIN/../lib/quillcart".
TEST(ModuleFolder, ALibraryLoadedThroughParentFoldersHasAPlainPath) {
  const std::string library = QUILLCART_FAKE_COMPONENT;
  const std::string folder = FolderOf(library);
  // last is the final folder name with its slash: for a library at /b/x/lib.so, folder is /b/x/,
  // FolderOf("/b/x") is /b/, and last is x/.
  const std::string last = folder.substr(FolderOf(folder.substr(0, folder.size() - 1)).size());
  // For that library this gives /b/x/../x/./lib.so, the same file reached through a parent step
  // and a dot step.
  const std::string roundabout = folder + "../" + last + "./" + library.substr(folder.size());
  void* handle = dlopen(roundabout.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  // The lookup must give back the plain path, not the roundabout one dlopen was handed.
  EXPECT_EQ(ModulePath("fake_component"), library);
  EXPECT_EQ(ModuleFolder("fake_component"), folder);
  dlclose(handle);
}

// An address the browser cannot be given is not lost: the merchant is told
// what failed and gets the address to open by hand.
TEST(OpenInBrowserTest, AFailedOpenerIsToldWithTheAddress) {
  const std::string orders = "http://127.0.0.1:47862/g/getorders.dll?m=MTIzNA--&p=&f=getorders&";
  {
    // The success case lives in this block with its own prompter, so the failure case below starts
    // from a prompter of its own.
    testing::ScriptedPrompter prompts;
    prompts.ExpectBrowser(orders);
    EXPECT_TRUE(OpenInBrowser(orders));
  }
  testing::ScriptedPrompter prompts;
  const std::string refused = "the browser did not start (xdg-open status 4): Running as root without "
                              "--no-sandbox is not supported.";
  // The browser failure is expected first and the warning after it, so shown() holds two prompts
  // with the warning last.
  prompts.ExpectBrowserFailure(orders, refused).ExpectMessage(refused);
  EXPECT_FALSE(OpenInBrowser(orders));
  ASSERT_EQ(prompts.shown().size(), 2u);
  const testing::ShownPrompt& told = prompts.shown().back();
  EXPECT_EQ(told.caption, "Warning");
  EXPECT_EQ(told.icon, PromptIcon::kWarning);
  // The warning is owned by the same window the other messages use.
  EXPECT_EQ(told.owner, MessageOwnerWindow());
  EXPECT_EQ(told.text, "The browser could not be opened: " + refused +
                           "\n\nOpen this address in a browser by hand:\n" + orders);
}

TEST(OpenInBrowserTest, AFailureWithoutWordsStillNamesTheAddress) {
  testing::ScriptedPrompter prompts;
  prompts.ExpectBrowserFailure("shop.html", "").ExpectMessage("file:///srv/site/shop.html");
  EXPECT_FALSE(OpenInBrowser("file:///srv/site/shop.html"));
  // An opener that gives no reason is named by a fixed wording, and the address still ends the
  // message.
  EXPECT_EQ(prompts.shown().back().text,
            "The browser could not be opened: the opener gave no reason.\n\nOpen this address in a browser by "
            "hand:\nfile:///srv/site/shop.html");
}

}  // namespace
}  // namespace quillcart
