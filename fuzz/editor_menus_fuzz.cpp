// The Init Menus and Init Commands values on any bytes: fields written back
// each in quotes split into the same fields, and a menu or command taken
// has its caption (and a command its program).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/registered_menus.h"

using namespace quillcart::editor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find('\n');
  const std::string name = split == std::string::npos ? "" : text.substr(0, split);
  const std::string value = split == std::string::npos ? text : text.substr(split + 1);

  const std::vector<std::string> fields = SplitRegisteredFields(value);
  if (fields.empty()) std::abort();
  std::string quoted;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].find('"') != std::string::npos) std::abort();
    quoted += (i ? ",\"" : "\"") + fields[i] + "\"";
  }
  if (SplitRegisteredFields(quoted) != fields) std::abort();

  RegisteredMenu menu;
  if (ParseRegisteredMenu(name, value, menu)) {
    if (menu.name != name || menu.caption.empty()) std::abort();
    if (MenuMatchKey(menu.caption).size() > menu.caption.size()) std::abort();
  }
  RegisteredCommand command;
  if (ParseRegisteredCommand(name, value, command)) {
    if (command.caption.empty() || command.program.empty()) std::abort();
  }
  return 0;
}
