#pragma once

// The page editor's side of the component callbacks: an attribute
// dictionary and an expansion, reached through a host table whose entries 7,
// 10 and 12 behave as the editor's do. Every call is recorded in order.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quillcart::testing {

class FakeComponentHost {
 public:
  FakeComponentHost() {
    table_[7] = reinterpret_cast<void*>(&WriteOutput);
    table_[10] = reinterpret_cast<void*>(&GetAttribute);
    table_[12] = reinterpret_cast<void*>(&SetAttribute);
  }

  void* const* table() const { return table_; }
  // Both the attribute dictionary and the output handle.
  void* handle() { return this; }

  std::map<std::string, std::string> attributes;
  std::string output;
  int32_t write_result = 7;
  std::vector<std::string> calls;

 private:
  static int32_t WriteOutput(void* output, const char* text) {
    auto* host = static_cast<FakeComponentHost*>(output);
    host->calls.push_back(std::string("write ") + (text ? text : "(null)"));
    if (text) host->output += text;
    return host->write_result;
  }
  static const char* GetAttribute(void* attributes, const char* key) {
    auto* host = static_cast<FakeComponentHost*>(attributes);
    host->calls.push_back(std::string("get ") + key);
    auto found = host->attributes.find(key);
    return found == host->attributes.end() ? nullptr : found->second.c_str();
  }
  static int32_t SetAttribute(void* attributes, const char* key, const char* value) {
    auto* host = static_cast<FakeComponentHost*>(attributes);
    host->calls.push_back(std::string("set ") + key + "=" + value);
    host->attributes[key] = value;
    return 1;
  }

  void* table_[16] = {};
};

}  // namespace quillcart::testing
