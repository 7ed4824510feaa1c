// The store's key paths and value names on any bytes, against one temporary
// store per process. Input: key path, LF, value name, LF, text. A path the
// store refuses is refused by every call alike; a path it takes holds the
// text (up to its first NUL) under any letter case, and goes with its key.
// Refusals never touch the store; every call asks the file, which is slow
// beside the checks, so the round trip runs for one taken path in 64
// (chosen by the input's hash, so a reproducer repeats it).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "services/store.h"
#include "services/text_ops.h"

using namespace quillcart;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseTemporaryStore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t first = input.find('\n');
  const std::size_t second = first == std::string::npos ? first : input.find('\n', first + 1);
  const std::string path = input.substr(0, first);
  const std::string name = first == std::string::npos ? "" : input.substr(first + 1, second - first - 1);
  const std::string text = second == std::string::npos ? "" : input.substr(second + 1);
  const std::uint32_t roots[] = {kUserRoot, kMachineRoot, 0};
  const std::uint32_t root = roots[size % 3];

  std::string read = "stale";
  if (!IsValidKeyPath(path)) {
    if (KeyPathProblem(path).empty()) std::abort();
    if (WriteRegistryText(root, path, name, text) != kStatusInvalidParameter) std::abort();
    if (ReadRegistryText(root, path, name, read) != kStatusInvalidParameter || !read.empty()) std::abort();
    if (RegistryKeyExists(root, path) || !ReadRegistryKeyValues(root, path).empty()) std::abort();
    return 0;
  }

  if (std::hash<std::string>()(input) % 64 != 0) return 0;
  if (WriteRegistryText(root, path, name, text) != kStatusOk) std::abort();
  const std::string held = text.substr(0, text.find('\0'));
  if (ReadRegistryText(root, FoldCase(path), FoldCase(name), read) != kStatusOk || read != held) std::abort();
  if (ReadRegistryTexts(root, path, {name}) != std::vector<std::string>{held}) std::abort();
  if (!RegistryKeyExists(root, path)) std::abort();
  bool listed = false;
  for (const StoreValue& value : ReadRegistryKeyValues(root, path)) listed = listed || value.name == name;
  if (!listed) std::abort();

  // Removing the top key takes everything below it, so the store stays small.
  const std::string top = path.substr(0, path.find('\\'));
  if (DeleteRegistryKey(root, top) != kStatusOk) std::abort();
  if (RegistryKeyExists(root, path) || ReadRegistryText(root, path, name, read) != kStatusNotFound) std::abort();
  return 0;
}
