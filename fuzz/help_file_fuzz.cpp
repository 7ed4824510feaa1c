// The help file on any bytes, from memory and from a file: both give the same
// lines; no line keeps a "|" (each became a line break) or is a comment; a number that
// begins a line finds a text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "services/help_system.h"

namespace {

std::string g_file;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string folder = quillcart::fuzz::TemporaryFolder();
  if (!folder.empty()) g_file = folder + "help.zov";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  quillcart::HelpSystem help;
  help.LoadText(content);
  for (const std::string& line : help.lines()) {
    if (line.find('|') != std::string::npos || (!line.empty() && line[0] == '*')) std::abort();
  }

  // A line "12:..." answers help number 12 (the first such line, perhaps
  // another one).
  const std::string& first = help.lines().empty() ? std::string() : help.lines().front();
  std::size_t digits = 0;
  while (digits < first.size() && digits < 6 && first[digits] >= '0' && first[digits] <= '9') ++digits;
  if (digits > 0 && digits < first.size() && first[digits] == ':' && (first[0] != '0' || digits == 1)) {
    std::string text = "unchanged";
    if (!help.HelpText(std::stoi(first.substr(0, digits)), text) || text != first.substr(digits + 1)) std::abort();
  }
  std::string missing = "unchanged";
  if (!help.HelpText(-1, missing) && missing != "unchanged") std::abort();

  // A file write per input would be slow: one input in 64 (by its hash).
  if (!g_file.empty() && std::hash<std::string>()(content) % 64 == 0) {
    if (FILE* out = std::fopen(g_file.c_str(), "wb")) {
      std::fwrite(data, 1, size, out);
      std::fclose(out);
      quillcart::HelpSystem from_file;
      if (!from_file.LoadFile(g_file) || from_file.lines() != help.lines()) std::abort();
    }
  }
  return 0;
}
