/*
 * Checks how installer-written menu and command values are parsed into RegisteredMenu and
 * RegisteredCommand, and that ReadRegisteredMenus keeps only entries that parse and that sit under
 * the user root. Each parse function takes an entry name, its text and an output struct, and
 * returns false when the caption or program is missing. MenuMatchKey is what a command's menu and
 * a menu's caption are compared by.
 */
#include "editor/registered_menus.h"

#include <gtest/gtest.h>

#include "services/store.h"
#include "tests/support/temp_store.h"

namespace quillcart::editor {
namespace {

// What the installer writes.
const char* kMenu = "menuZovMain=2,,1,&Quillcart,Table";
// The program field holds a blank and a comma inside its quotes, and a trailing ", " follows the
// tip; the parse must keep the path as one field and ignore the tail.
const char* kCommand =
    "2,,1,\"Quillcart\", \"&Launch Quillcart\", \"/opt/quillcart, inc/zov\",,0,\"Displays the Quillcart Toolbar\", ";

TEST(RegisteredMenusTest, TheInstallersValuesGiveAMenuAndItsCommand) {
  RegisteredMenu menu;
  ASSERT_TRUE(ParseRegisteredMenu("menuZovMain", kMenu, menu));
  EXPECT_EQ(menu.caption, "&Quillcart");
  EXPECT_EQ(menu.before, "Table");
  RegisteredCommand command;
  ASSERT_TRUE(ParseRegisteredCommand("commandZov", kCommand, command));
  EXPECT_EQ(command.menu, "Quillcart");
  EXPECT_EQ(command.caption, "&Launch Quillcart");
  EXPECT_EQ(command.program, "/opt/quillcart, inc/zov") << "a comma inside quotes belongs to the field";
  EXPECT_EQ(command.tip, "Displays the Quillcart Toolbar");
  // The caption "&Quillcart" and the command's menu "Quillcart" differ by the ampersand, yet their
  // keys must be equal.
  EXPECT_EQ(MenuMatchKey(menu.caption), MenuMatchKey(command.menu));
}

TEST(RegisteredMenusTest, ValuesWithoutCaptionOrProgramAreLeftOut) {
  RegisteredMenu menu;
  RegisteredCommand command;
  // "2,,1" has no caption field at all, and "m=2,,1,,Table" has an empty one; both are refused.
  EXPECT_FALSE(ParseRegisteredMenu("m", "2,,1", menu));
  EXPECT_FALSE(ParseRegisteredMenu("m", "m=2,,1,,Table", menu));
  // A caption with nothing after it still parses, and the before field is left empty.
  EXPECT_TRUE(ParseRegisteredMenu("m", "2,,1,Plain", menu));
  EXPECT_EQ(menu.before, "");
  EXPECT_FALSE(ParseRegisteredCommand("c", "2,,1,\"Quillcart\", \"&Launch\"", command));
  // An empty quoted program is refused just like a missing program field.
  EXPECT_FALSE(ParseRegisteredCommand("c", "2,,1,\"Quillcart\", \"&Launch\", \"\",,0,\"x\"", command));
  EXPECT_FALSE(ParseRegisteredCommand("c", "", command));
}

TEST(RegisteredMenusTest, TheStoreIsReadUnderTheUserRoot) {
  testing::TempStore store;
  ASSERT_EQ(WriteRegistryText(kUserRoot, kEditorMenusKeyPath, "menuZovMain", kMenu), kStatusOk);
  ASSERT_EQ(WriteRegistryText(kUserRoot, kEditorMenusKeyPath, "menuBroken", "x"), kStatusOk);
  ASSERT_EQ(WriteRegistryText(kUserRoot, kEditorCommandsKeyPath, "commandZov", kCommand), kStatusOk);
  // The machine-root command must not be read, and "menuBroken" fails to parse, so each list ends
  // with one entry.
  ASSERT_EQ(WriteRegistryText(kMachineRoot, kEditorCommandsKeyPath, "commandOther", kCommand), kStatusOk);
  RegisteredMenus menus = ReadRegisteredMenus();
  ASSERT_EQ(menus.menus.size(), 1u);
  EXPECT_EQ(menus.menus[0].name, "menuZovMain");
  ASSERT_EQ(menus.commands.size(), 1u);
  EXPECT_EQ(menus.commands[0].name, "commandZov");
}

}  // namespace
}  // namespace quillcart::editor
