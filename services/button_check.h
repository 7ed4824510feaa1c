#pragma once

// The check a protected purchase button carries in its zovkey field: the
// CRC-32 of each protected field's plain value, summed. The writer puts it
// in, the survey and the service check it; it is protocol, so it lives
// beside the cipher and the CRC.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quillcart {

// The fields whose plain values sum into zovkey, in the order the writer
// sets them.
const std::vector<std::string>& ProtectedFieldNames();

// True for a field name of that list (letter case ignored).
bool IsProtectedFieldName(const std::string& name);

// A sum as the four bytes zovkey holds (before it is enciphered), least
// significant first.
std::string ProtectionSumText(std::uint32_t sum);

// The four bytes (least significant first) of the sum of the CRC-32 of
// every non-empty plain value of a protected field among `fields`.
std::string ProtectionSumBytes(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace quillcart
