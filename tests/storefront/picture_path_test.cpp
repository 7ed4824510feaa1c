/*
 * Tests the picture-path helpers. PageFolder takes a page's location to its folder. RelativePath
 * gives a file's path from a folder. PictureFromWeb spots a scheme named in a caption.
 * ChooserStartFolder and ChosenPicturePath turn a chosen file into a page-relative path.
 * PictureControlState says which picture controls are enabled. The cases pin drive-bar and colon
 * drives, backslashes, Linux paths and unsaved pages.
 */
#include "storefront/picture_path.h"

#include <gtest/gtest.h>

#include <string>

namespace quillcart {
namespace {

struct FolderCase {
  const char* name;
  const char* location;
  bool any_case;
  const char* folder;
};

class PageFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PageFolderTest, DerivesTheFolder) {
  const FolderCase& c = GetParam();
  EXPECT_EQ(PageFolder(c.location, c.any_case), c.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageFolderTest,
    ::testing::Values(
        FolderCase{"FrontPageDriveUrl", "file:///C|/My Webs/index.htm", true, "C|/My Webs/"},
        FolderCase{"DriveWithColon", "file:///C:/Webs/shop/a.htm", true, "C:/Webs/shop/"},
        FolderCase{"BackslashesWin", "file:///C:\\Webs\\shop\\a.htm", true, "C:\\Webs\\shop\\"},
        FolderCase{"LinuxFileUrl", "file:///home/me/web/index.htm", true, "/home/me/web/"},
        FolderCase{"LinuxPlainPath", "/home/me/web/index.htm", true, "/home/me/web/"},
        FolderCase{"ToolbarLocation", "c:\\", true, ""},
        FolderCase{"Empty", "", true, ""},
        FolderCase{"UnsavedAnyCase", "file:///C|/Unsaved Page", true, ""},
        FolderCase{"UnsavedExactCaseOnly", "file:///C|/Unsaved/a.htm", false, "C|/Unsaved/"},
        FolderCase{"UnsavedLowerCase", "unsaved:///Untitled_1.htm", false, ""},
        FolderCase{"NoSeparatorKept", "http://hostname", true, "ostname"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

struct RelativeCase {
  const char* name;
  const char* folder;
  const char* file;
  const char* relative;
};

class RelativePathTest : public ::testing::TestWithParam<RelativeCase> {};

TEST_P(RelativePathTest, ClimbsAndDescends) {
  const RelativeCase& c = GetParam();
  EXPECT_EQ(RelativePath(c.folder, c.file), c.relative);
}

// Folders are compared by whole names, so "shop/" and "shopping/" share only "C:/Webs/". Letter
// case is ignored, and the result keeps the file's letters ("img/a.gif"). A different drive gives
// "".
INSTANTIATE_TEST_SUITE_P(
    Cases, RelativePathTest,
    ::testing::Values(RelativeCase{"Sibling", "C:/Webs/shop/", "C:/Webs/img/a.gif", "../img/a.gif"},
                      RelativeCase{"SameFolder", "C:/Webs/shop/", "C:/Webs/shop/a.gif", "a.gif"},
                      RelativeCase{"OtherDrive", "C:/Webs/shop/", "D:/a.gif", ""},
                      RelativeCase{"SharedPrefixOfName", "C:/Webs/shop/", "C:/Webs/shopping/a.gif",
                                   "../shopping/a.gif"},
                      RelativeCase{"LetterCaseIgnored", "c:/webs/", "C:/Webs/img/a.gif", "img/a.gif"},
                      RelativeCase{"LinuxPaths", "/home/me/web/", "/home/me/pics/a.jpg", "../pics/a.jpg"}),
    [](const ::testing::TestParamInfo<RelativeCase>& info) { return std::string(info.param.name); });

// "http" anywhere in the caption counts, in any letter case; an empty caption does not.
TEST(PictureSource, WebWhenTheCaptionNamesAScheme) {
  EXPECT_TRUE(PictureFromWeb("HTTPS://img.example/a.gif"));
  EXPECT_TRUE(PictureFromWeb("see http here"));
  EXPECT_FALSE(PictureFromWeb("images/a.gif"));
  EXPECT_FALSE(PictureFromWeb(""));
}

TEST(ChosenPicture, DriveBarAndBackslashesAreNormalised) {
  std::string folder = PageFolder("file:///C|/My Webs/index.htm", true);
  // The chooser's path uses a colon and backslashes while the folder uses "C|" and slashes, yet
  // "images/a.gif" results. With no page folder, the start folder falls back to the second
  // argument.
  EXPECT_EQ(ChosenPicturePath(ChooserStartFolder(folder, "/tmp"), "C:\\My Webs\\images\\a.gif"), "images/a.gif");
  EXPECT_EQ(ChooserStartFolder("", "/work"), "/work");
}

struct ControlCase {
  const char* name;
  // Three inputs, then the three flags expected back.
  bool image_button, relative_to_page, has_folder;
  bool choice, browse, warn;
};

class PictureControlTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(PictureControlTest, FollowsTheImageRule) {
  const ControlCase& c = GetParam();
  PictureControls state = PictureControlState(c.image_button, c.relative_to_page, c.has_folder);
  EXPECT_EQ(state.choice_enabled, c.choice);
  EXPECT_EQ(state.browse_enabled, c.browse);
  EXPECT_EQ(state.warn_unsaved, c.warn);
}

// A form button disables everything. An image relative to a saved page enables choice and browse.
// On an unsaved page, browse is off and a warning is shown. An image from the web enables the
// choice only.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureControlTest,
    ::testing::Values(ControlCase{"FormButton", false, true, false, false, false, false},
                      ControlCase{"RelativeOnSavedPage", true, true, true, true, true, false},
                      ControlCase{"RelativeOnUnsavedPage", true, true, false, true, false, true},
                      ControlCase{"FromTheWeb", true, false, false, true, false, false}),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillcart
