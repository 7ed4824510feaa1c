#pragma once

// JSON text for the command line's --json output. Strings come in as
// Windows-1252 and go out as UTF-8 with the characters JSON reserves
// escaped.

#include <cstdio>
#include <string>

#include "services/text_codec.h"

namespace quillcart::cli {

inline std::string JsonString(const std::string& cp1252) {
  const std::string utf8 = Cp1252ToUtf8(cp1252);
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

inline std::string JsonBool(bool value) { return value ? "true" : "false"; }

}  // namespace quillcart::cli
