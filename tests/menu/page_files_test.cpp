/*
 * Checks the page-file helpers and the toolbar's stored place: making the folders of a path,
 * reading and writing whole text files under a size limit, choosing a private temporary folder,
 * and keeping the toolbar's coordinates. Each fixture gets its own TempStore folder, so files and
 * stored values from one test never reach another. The placement cases run one table through
 * PlaceToolbar for a 464 by 74 toolbar, each case named for what it checks.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "menu/page_files.h"
#include "menu/toolbar_position.h"
#include "services/store.h"
#include "tests/support/temp_store.h"

namespace quillcart {
namespace {

namespace fs = std::filesystem;

class PageFilesTest : public ::testing::Test {
 protected:
  testing::TempStore store_;  // a private folder, and a store for the position
  // Initialised from store_, which is declared first and so is built before this runs; swapping
  // the two declarations would read an unbuilt store.
  std::string folder_ = store_.folder();
};

// CreateFoldersOf answers false when it succeeds and true when it cannot. In the last case a plain
// file named "plain" sits where a folder is needed, so "plain/below" cannot be made and nothing is
// created under it.
TEST_F(PageFilesTest, CreateFoldersOfMakesEachMissingLevelButNotTheFile) {
  EXPECT_FALSE(CreateFoldersOf(folder_ + "/file.html"));
  EXPECT_FALSE(CreateFoldersOf(folder_ + "/one/two/file.html"));
  EXPECT_TRUE(fs::is_directory(folder_ + "/one/two"));
  EXPECT_FALSE(fs::exists(folder_ + "/one/two/file.html"));
  std::ofstream(folder_ + "/plain") << "x";
  EXPECT_TRUE(CreateFoldersOf(folder_ + "/plain/below/file.html"));
  EXPECT_FALSE(fs::exists(folder_ + "/plain/below"));
}

TEST_F(PageFilesTest, ReadTextFileLeavesTheTextAloneOnFailure) {
  std::string text = "before";
  // A missing file gives ENOENT and leaves the caller's string as it was.
  EXPECT_EQ(ReadTextFile(folder_ + "/missing.html", text), ENOENT);
  EXPECT_EQ(text, "before");
  // Written in binary so the CR LF pair reaches the file intact; the read with a limit of ten
  // returns it unchanged, with no line-ending translation.
  std::ofstream(folder_ + "/page.html", std::ios::binary) << "line\r\nend";
  // Nine bytes need a buffer of ten with the terminator.
  EXPECT_EQ(ReadTextFile(folder_ + "/page.html", text, 9), EFBIG);
  EXPECT_EQ(text, "before");
  EXPECT_EQ(ReadTextFile(folder_ + "/page.html", text, 10), 0);
  EXPECT_EQ(text, "line\r\nend");
}

TEST_F(PageFilesTest, WriteTextFileReplacesTheWholeFileOrNothing) {
  std::string path = folder_ + "/checkout.html";
  ASSERT_EQ(WriteTextFile(path, "a longer first page"), 0);
  // The shorter second write must truncate: reading back gives "short", not "short" followed by
  // the tail of the first page.
  ASSERT_EQ(WriteTextFile(path, "short"), 0);
  std::string text;
  ASSERT_EQ(ReadTextFile(path, text), 0);
  EXPECT_EQ(text, "short");
  // Unlike CreateFoldersOf, writing makes no missing folders: the write fails and "no" is never
  // created.
  EXPECT_NE(WriteTextFile(folder_ + "/no/such/folder.html", "x"), 0);
  EXPECT_FALSE(fs::exists(folder_ + "/no"));
}

TEST_F(PageFilesTest, PrivateTempFolderRefusesWhatOthersCouldHavePlaced) {
  // The helper is pointed at this test's own folder through the environment; the variable is unset
  // again before the fallback case.
  setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  std::string made;
  ASSERT_TRUE(PrivateTempFolder(made));
  EXPECT_EQ(made, folder_ + "/quillcart");
  // A link planted in its place is not followed.
  fs::remove(made);
  fs::create_directory(folder_ + "/elsewhere");
  // The link target is owner-only, so the refusal below comes from the link itself and not from
  // loose permissions.
  fs::permissions(folder_ + "/elsewhere", fs::perms::owner_all);
  fs::create_directory_symlink(folder_ + "/elsewhere", made);
  std::string refused = "untouched";
  EXPECT_FALSE(PrivateTempFolder(refused));
  EXPECT_EQ(refused, "untouched");
  // Without a runtime folder it goes to the temporary folder, named for the user.
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", folder_.c_str(), 1);
  ASSERT_TRUE(PrivateTempFolder(made));
  EXPECT_EQ(made, folder_ + "/quillcart-" + std::to_string(getuid()));
  unsetenv("TMPDIR");
}

TEST_F(PageFilesTest, ToolbarPositionKeepsOnlyWholeNumbers) {
  StoredToolbarPosition none = ReadToolbarPosition();
  EXPECT_FALSE(none.x || none.y);
  ASSERT_EQ(WriteToolbarPosition(-12, 640), 0);
  StoredToolbarPosition stored = ReadToolbarPosition();
  EXPECT_EQ(stored.x, -12);
  EXPECT_EQ(stored.y, 640);
  // Writes the raw setting past the store's helpers: "12px" is not a whole number, so y reads as
  // empty while x, parsed on its own, stays -12.
  WriteRegistryText(kUserRoot, kToolbarKeyPath, "posY", "12px");
  EXPECT_EQ(ReadToolbarPosition().x, -12);
  EXPECT_FALSE(ReadToolbarPosition().y);
}

struct PlaceCase {
  const char* name;
  StoredToolbarPosition stored;
  std::vector<ScreenArea> screens;
  ToolbarPlace expected;
};

class ToolbarPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

// A 464 x 74 toolbar always lands wholly on a screen.
TEST_P(ToolbarPlaceTest, KeepsTheToolbarOnAScreen) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(PlaceToolbar(c.stored, c.screens, 464, 74), c.expected);
}

const std::vector<ScreenArea> kOne{{0, 0, 1920, 1080}};
// A second screen to the left of the primary one.
const std::vector<ScreenArea> kTwo{{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}};

// Worked numbers: centring on 1920 by 1080 gives x = (1920-464)/2 = 728 and y = (1080-74)/2 = 503;
// pulling in clamps x to 1920-464 = 1456 and y to 1080-74 = 1006 or up to 0. At x = -100 on two
// screens, 100 pixels lie on the left screen and 364 on the primary, so the primary wins and x
// becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolbarPlaceTest,
    ::testing::Values(PlaceCase{"NothingStoredIsCentred", {}, kOne, {728, 503}},
                      PlaceCase{"StoredOnScreenIsKept", {100, 200}, kOne, {100, 200}},
                      PlaceCase{"OnlyOneEdgeStored", {100, std::nullopt}, kOne, {100, 503}},
                      PlaceCase{"FarOffScreenComesBack", {30000, -5000}, kOne, {1456, 0}},
                      PlaceCase{"HalfOverTheEdgeIsPulledIn", {1800, 1050}, kOne, {1456, 1006}},
                      PlaceCase{"OnTheSecondScreenIsKept", {-1000, 500}, kTwo, {-1000, 500}},
                      PlaceCase{"AScreenThatIsGone", {-1000, 500}, kOne, {0, 500}},
                      PlaceCase{"AcrossTwoScreensGoesToTheLargerPart", {-100, 10}, kTwo, {0, 10}},
                      PlaceCase{"NoScreenKeepsWhatIsStored", {-99999, 7}, {}, {-99999, 7}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillcart
