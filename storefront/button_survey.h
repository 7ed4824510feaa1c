#pragma once

// A survey of the store buttons in a page: every purchase, view-cart and
// get-orders form with its fields (protected ones deciphered where the key
// is known), whether its protection check holds, where it posts, whose
// merchant number it carries and what is wrong with its markup. Read-only:
// the page is never changed.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The protected fields and their check (ProtectionSumBytes) are protocol.
#include "services/button_check.h"

namespace quillcart {

enum class StoreFormKind { kPurchase, kViewCart, kGetOrders };
const char* StoreFormKindName(StoreFormKind kind);  // "purchase", "view-cart", "get-orders"

enum class EndpointVerdict {
  kCurrent,  // the stored endpoint, or the service's own host
  kLegacy,   // the legacy service's addresses, which conversion rewrites
  kForeign,  // somewhere else
  kMissing,  // no action at all
};
const char* EndpointVerdictName(EndpointVerdict verdict);  // "current", "legacy", "foreign", "missing"

enum class ProtectionVerdict {
  kPlain,     // no protected value, no zovkey
  kMatch,     // deciphered and the check matches
  kMismatch,  // deciphered but the check differs: the button was altered
  kNoKey,     // protected, but this machine holds no key
  kNoCheck,   // protected values without zovkey, or zovkey without them
};
const char* ProtectionVerdictName(ProtectionVerdict verdict);  // "plain", "match", "mismatch", "no key", "no check"

struct SurveyedButton {
  StoreFormKind kind = StoreFormKind::kPurchase;
  int line = 0;                  // line of the form's start tag, from 1
  std::size_t offset = 0;        // byte offset of the "<" of <form
  std::string action;
  EndpointVerdict endpoint = EndpointVerdict::kMissing;
  std::string merchant;          // the form's merchant field
  bool other_merchant = false;   // a merchant number that is not the current account's
  ProtectionVerdict protection = ProtectionVerdict::kPlain;
  // Every named control in order, values deciphered where possible (select
  // lists give each option as its own entry under the list's name).
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<std::string> problems;  // malformed markup, reader messages
};

// Every store button form of `page`. `key` is the private key to decipher
// with (empty: none held); `account` the current merchant account (empty:
// no other-merchant verdict); `order_endpoint` and `retrieve_endpoint` the
// stored endpoint values a current button posts to.
std::vector<SurveyedButton> SurveyStoreButtons(const std::string& page, const std::string& key,
                                               const std::string& account, const std::string& order_endpoint,
                                               const std::string& retrieve_endpoint);

}  // namespace quillcart
