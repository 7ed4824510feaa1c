/*
 * Parses the registry values that register menus and commands into records, splitting each value's
 * data at commas outside double quotes and taking captions by field position. ReadRegisteredMenus
 * reads both keys from the store and keeps only the values that parse. MenuMatchKey gives the form
 * in which captions are compared.
 */
#include "editor/registered_menus.h"

#include <cctype>

#include "services/store.h"
#include "services/text_ops.h"

namespace quillcart::editor {
namespace {

// A menu value's data may repeat its name: "menuZovMain=2,,1,...".
std::string WithoutNamePrefix(const std::string& data) {
  // The prefix is dropped only when '=' comes before any comma or quote: "menuZovMain=2,,1,&Shop"
  // becomes "2,,1,&Shop", while "2,,1,A=B" stays whole.
  std::size_t eq = data.find('=');
  std::size_t comma = data.find(',');
  std::size_t quote = data.find('"');
  if (eq != std::string::npos && (comma == std::string::npos || eq < comma) &&
      (quote == std::string::npos || eq < quote))
    return data.substr(eq + 1);
  return data;
}

}  // namespace

std::vector<std::string> SplitRegisteredFields(const std::string& data) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  bool was_quoted = false;
  for (char c : data) {
    if (c == '"') {
      // Blanks before an opening quote are no part of the field.
      if (!quoted && !was_quoted) field.clear();
      quoted = !quoted;
      was_quoted = true;
    } else if (c == ',' && !quoted) {
      // A field that held a quote is kept as quoted, blanks and all; any other field is trimmed.
      fields.push_back(was_quoted ? field : TrimBlanks(field));
      field.clear();
      was_quoted = false;
    } else if (quoted || !was_quoted) {
      field += c;
    }
  }
  // The last field is always added, so empty data gives one empty field and a trailing comma gives
  // an empty last field.
  fields.push_back(was_quoted ? field : TrimBlanks(field));
  return fields;
}

bool ParseRegisteredMenu(const std::string& name, const std::string& data, RegisteredMenu& menu) {
  std::vector<std::string> fields = SplitRegisteredFields(WithoutNamePrefix(data));
  // Field 3 is the caption and field 4 the menu it goes before; in "2,,1,&Caption,BeforeMenu"
  // these are "&Caption" and "BeforeMenu".
  if (fields.size() < 4 || TrimBlanks(fields[3]).empty()) return false;
  menu = {name, TrimBlanks(fields[3]), fields.size() > 4 ? TrimBlanks(fields[4]) : ""};
  return true;
}

bool ParseRegisteredCommand(const std::string& name, const std::string& data, RegisteredCommand& command) {
  std::vector<std::string> fields = SplitRegisteredFields(data);
  // In `2,,1,"Menu Caption", "&Command Caption", "PROGRAM",,0,"Status text",`, fields 3 to 5 are
  // the menu, caption and program, and field 8 is the status text.
  if (fields.size() < 6 || fields[4].empty() || fields[5].empty()) return false;
  command = {name, fields[3], fields[4], fields[5], fields.size() > 8 ? fields[8] : ""};
  return true;
}

RegisteredMenus ReadRegisteredMenus() {
  RegisteredMenus result;
  // Records keep the order in which the store returns the values.
  for (const StoreValue& value : ReadRegistryKeyValues(kUserRoot, kEditorMenusKeyPath)) {
    RegisteredMenu menu;
    if (ParseRegisteredMenu(value.name, value.text, menu)) result.menus.push_back(menu);
  }
  for (const StoreValue& value : ReadRegistryKeyValues(kUserRoot, kEditorCommandsKeyPath)) {
    RegisteredCommand command;
    if (ParseRegisteredCommand(value.name, value.text, command)) result.commands.push_back(command);
  }
  return result;
}

std::string MenuMatchKey(const std::string& caption) {
  std::string key;
  // Every '&' is removed, a doubled "&&" included.
  for (char c : caption)
    if (c != '&') key += c;
  return FoldCase(key);
}

}  // namespace quillcart::editor
