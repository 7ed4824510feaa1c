#pragma once

// Widgets speak QString; the system keeps Windows-1252 bytes. Both ways go
// through the one codec of the core.

#include <QString>

#include <string>

#include "services/text_codec.h"

namespace quillcart {

inline QString ToQString(const std::string& cp1252) {
  return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

inline std::string FromQString(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

}  // namespace quillcart
