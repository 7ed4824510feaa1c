// The service's answer to "getsecurity" on any bytes: each value is one line
// of the answer, and key entry is offered exactly when the key is blank.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/security_settings.h"

using namespace quillcart;

namespace {

// Only spaces and control characters.
bool Blank(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > ' ') return false;
  }
  return true;
}

void CheckValue(const std::string& answer, const std::string& value) {
  if (value.find('\n') != std::string::npos) std::abort();
  if (!value.empty() && answer.find(value) == std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  SecurityRecord record;
  record.key = "untouched";
  if (!ReadSecurityRecord(answer, record)) {
    if (record.key != "untouched") std::abort();
    return 0;
  }
  for (const std::string* value : {&record.key, &record.level, &record.urlpath}) CheckValue(answer, *value);
  if (record.key_entry_allowed != Blank(record.key)) std::abort();

  const SecurityMode mode = SecurityModeFromLevel(record.level);
  if (SecurityModeFromLevel(SecurityModeText(mode)) != mode) std::abort();
  const std::string refusal = CheckSecurityChoice(mode, record.key, record.key, record.key_entry_allowed);
  if (!refusal.empty() && !(ModeUsesKey(mode) && record.key.empty())) std::abort();
  return 0;
}
