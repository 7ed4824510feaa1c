// A component library for the host's tests. Component "fake" edits its HTML
// (or reports a cancel when the HTML says "cancel"); component "fakeship"
// exports its callbacks under the underscore names only and expands to its
// "S-HTML". Every call is logged.

#include <cstdint>
#include <string>

namespace {

using HostTable = void* const*;
using Append = std::int32_t (*)(void*, const char*);
using Get = const char* (*)(void*, const char*);
using Set = std::int32_t (*)(void*, const char*, const char*);

std::string& Log() {
  static std::string log;
  return log;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const char* fake_Log() { return Log().c_str(); }
__attribute__((visibility("default"))) void fake_ResetLog() { Log().clear(); }

__attribute__((visibility("default"))) std::int32_t fake_Edit(void* attributes, HostTable table) {
  auto get = reinterpret_cast<Get>(table[10]);
  auto set = reinterpret_cast<Set>(table[12]);
  const char* html = get(attributes, "S-HTML");
  const char* preview = get(attributes, "preview");
  Log() += std::string("edit[") + (html ? html : "(null)") + "][" + (preview ? preview : "(null)") + "]";
  if (html && std::string(html).find("cancel") != std::string::npos) return 0;
  std::string edited = std::string("<form>") + (html ? html : "") + "</form>";
  set(attributes, "S-HTML", edited.c_str());
  set(attributes, "ClientSide", "");
  set(attributes, "PREVIEW", "<img src=\"fake.gif\">");
  return 1;
}

__attribute__((visibility("default"))) std::int32_t fake_Expand(void*, void*, void*, void*, HostTable) {
  Log() += "expand";
  return 1;
}

__attribute__((visibility("default"))) std::int32_t _fakeship_Edit(void* attributes, HostTable table) {
  auto set = reinterpret_cast<Set>(table[12]);
  set(attributes, "ClientSide", "");
  set(attributes, "PREVIEW", "[Ship]");
  set(attributes, "S-HTML", "<i>from the attributes</i>");
  Log() += "shipedit";
  return 1;
}

__attribute__((visibility("default"))) std::int32_t _fakeship_Expand(void* output, void* attributes, void*, void*,
                                                                     HostTable table) {
  auto append = reinterpret_cast<Append>(table[7]);
  auto get = reinterpret_cast<Get>(table[10]);
  Log() += "shipexpand";
  return append(output, "<b>expanded</b>") + (get(attributes, "S-HTML") ? 0 : 100);
}

}  // extern "C"
