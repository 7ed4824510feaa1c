#pragma once

// The menus and commands other programs register for the editor, as values
// under the user root's Init Menus and Init Commands keys
// (kEditorMenusKeyPath, kEditorCommandsKeyPath in services/store.h):
//
//   menu value:    [NAME=]2,,1,&Caption,BeforeMenu
//   command value: 2,,1,"Menu Caption", "&Command Caption", "PROGRAM",,0,"Status text",
//
// Fields are separated by commas, may be double quoted, and are trimmed. A
// command belongs to the menu whose caption matches its menu caption (the
// '&' marks and letter case ignored).

#include <string>
#include <vector>

namespace quillcart::editor {

struct RegisteredMenu {
  std::string name;     // the value's name
  std::string caption;  // with its '&' mark
  std::string before;   // the caption of the menu it goes before; may be empty
};

struct RegisteredCommand {
  std::string name;
  std::string menu;     // the caption of its menu
  std::string caption;  // with its '&' mark
  std::string program;  // started with no arguments
  std::string tip;      // status text
};

struct RegisteredMenus {
  std::vector<RegisteredMenu> menus;
  std::vector<RegisteredCommand> commands;
};

// The fields of a value's data, quotes removed.
std::vector<std::string> SplitRegisteredFields(const std::string& data);

// False when the data holds no caption (or, for a command, no program).
bool ParseRegisteredMenu(const std::string& name, const std::string& data, RegisteredMenu& menu);
bool ParseRegisteredCommand(const std::string& name, const std::string& data, RegisteredCommand& command);

// Every usable menu and command in the store, in the order of their names.
RegisteredMenus ReadRegisteredMenus();

// A caption without its '&' marks, in lower case: what menus are matched by.
std::string MenuMatchKey(const std::string& caption);

}  // namespace quillcart::editor
