/*
 * Computes the check that protected purchase buttons carry. The CRC-32 of each protected field's
 * non-empty value is taken, the results are added, and the sum is laid out as four bytes. The name
 * test folds letter case before comparing with the lowercase list.
 */
#include "services/button_check.h"

#include <algorithm>

#include "services/encodings.h"
#include "services/text_ops.h"

namespace quillcart {
namespace {

const std::vector<std::string> kProtectedFields = {"sku",           "price",
                                                   "description",   "weight",
                                                   "ship_free",     "quantity_lock",
                                                   "zov_minimumquantity", "taxable",
                                                   "quantity"};

}  // namespace

const std::vector<std::string>& ProtectedFieldNames() { return kProtectedFields; }

bool IsProtectedFieldName(const std::string& name) {
  const std::string folded = FoldCase(name);
  return std::find(kProtectedFields.begin(), kProtectedFields.end(), folded) != kProtectedFields.end();
}

std::string ProtectionSumText(std::uint32_t sum) {
  std::string bytes(4, '\0');
  // A sum of 0x01020304 gives the bytes 04 03 02 01.
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((sum >> (8 * i)) & 0xFF);
  return bytes;
}

std::string ProtectionSumBytes(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::uint32_t sum = 0;
  for (const auto& [name, value] : fields) {
    // Addition wraps modulo 2^32 and ignores field order; a protected name that appears twice
    // counts twice.
    if (IsProtectedFieldName(name) && !value.empty()) sum += TextCrc32(value);
  }
  return ProtectionSumText(sum);
}

}  // namespace quillcart
