/*
 * Surveys a page for store button forms without changing it. SurveyStoreButtons cuts the page into
 * one region per "<form" start, each ending at its "</form>" or at the next form's start. It loads
 * each region into one reused scanner and keeps it only when StoreFormKindOf finds a store
 * control. SurveyOne then collects the named controls, deciphers protected values and judges the
 * check, and JudgeEndpoint rates the action. One LineCounter serves the whole loop, which asks for
 * offsets in ascending order.
 */
#include "storefront/button_survey.h"

#include <algorithm>
#include <cstring>

#include "services/encodings.h"
#include "services/endpoints.h"
#include "services/text_ops.h"
#include "storefront/field_protection.h"
#include "storefront/html_scanner.h"
#include "storefront/tag_editing.h"
#include "storefront/text_search.h"

namespace quillcart {
namespace {

// The name of a control without its digits, as the readers match them.
std::string BareName(const std::string& name) { return FoldCase(StripCharacters(name, "0123456789")); }

// True when the pattern of this length at this offset is a whole tag name, followed by ">", "/",
// whitespace or the page's end: "<form>" and "<form action" count, "<formula" does not.
bool IsTagStartAt(const std::string& page, std::size_t at, std::size_t length) {
  if (at + length >= page.size()) return at + length == page.size();
  char next = page[at + length];
  return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n';
}

// The next "<form" start tag at or after `from`.
std::size_t FindFormStart(const std::string& page, std::size_t from) {
  static const FoldedPattern kStart("<form");
  while (true) {
    // A match that is only the prefix of a longer tag name is skipped by searching again one byte
    // later.
    std::size_t at = kStart.Find(page.data(), page.size(), from);
    if (at == std::string::npos || IsTagStartAt(page, at, kStart.size())) return at;
    from = at + 1;
  }
}

// Just past the ">" of the next "</form" end tag at or after `from` and
// before `limit` (the next form's start). An end tag whose ">" comes only
// after `limit` does not close the form: looking further would read the
// rest of the page once per form.
std::size_t FindFormEnd(const std::string& page, std::size_t from, std::size_t limit) {
  static const FoldedPattern kEnd("</form");
  while (true) {
    std::size_t at = kEnd.Find(page.data(), page.size(), from, limit);
    if (at == std::string::npos) return std::string::npos;
    if (IsTagStartAt(page, at, kEnd.size())) {
      const std::size_t stop = std::min(limit, page.size());
      const void* close = std::memchr(page.data() + at, '>', stop - at);
      return close ? static_cast<std::size_t>(static_cast<const char*>(close) - page.data()) + 1 : std::string::npos;
    }
    from = at + 1;
  }
}

// Line numbers of offsets asked in ascending order: each stretch of the
// page is counted once, so a page costs the same however many buttons it
// holds.
class LineCounter {
 public:
  explicit LineCounter(const std::string& page) : page_(page) {}

  // The line of `offset`, from 1.
  int LineAt(std::size_t offset) {
    // Asked for an earlier offset, the counter starts over from the page's start, so out-of-order
    // calls still give the right line but lose the single pass.
    if (offset < counted_to_) {
      counted_to_ = 0;
      line_ = 1;
    }
    // memchr leaps over the text of a line at once.
    const char* const end = page_.data() + offset;
    for (const char* at = page_.data() + counted_to_;
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr; ++at)
      ++line_;
    counted_to_ = offset;
    return line_;
  }

 private:
  const std::string& page_;
  std::size_t counted_to_ = 0;
  int line_ = 1;
};

bool Contains(const std::string& folded_haystack, const std::string& needle) {
  // An empty needle never matches, so an empty legacy text cannot mark every action as legacy.
  return !needle.empty() && folded_haystack.find(FoldCase(needle)) != std::string::npos;
}

EndpointVerdict JudgeEndpoint(const std::string& action, const std::string& stored) {
  if (action.empty()) return EndpointVerdict::kMissing;
  const std::string folded = FoldCase(action);
  if (Contains(folded, LegacyOrderText()) || Contains(folded, LegacyAdminText()) ||
      Contains(folded, kLegacyServiceHost))
    return EndpointVerdict::kLegacy;
  if (!stored.empty() && folded == FoldCase(stored)) return EndpointVerdict::kCurrent;
  const std::size_t scheme = folded.find("://");
  if (scheme != std::string::npos) {
    std::size_t host_start = scheme + 3;
    std::size_t host_end = folded.find_first_of(":/?#", host_start);
    if (folded.substr(host_start, host_end - host_start) == kServiceHost) return EndpointVerdict::kCurrent;
  }
  return EndpointVerdict::kForeign;
}

// Returns the first control whose bare name matches. An absent control and an empty one both give
// "", and HasField tells them apart.
std::string FieldValueOf(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& bare) {
  for (const auto& [name, value] : fields)
    if (BareName(name) == bare) return value;
  return {};
}

bool HasField(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& bare) {
  return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return BareName(f.first) == bare; });
}

// The kind of store form `scanner` holds, by the first control named for
// it (digits aside): an add-item control makes a purchase button whatever
// else the form holds, then view-cart, then get-orders. False for a form of
// another kind.
bool StoreFormKindOf(const oxmHTML& scanner, StoreFormKind& kind) {
  // Every tag of every form of the page is asked: compared in place.
  auto bare_name_is = [](const std::string& name, const char* bare) {
    for (char c : name) {
      if (c >= '0' && c <= '9') continue;
      // The bare name is a lowercase literal, so each non-digit character is folded and matched in
      // turn: "AddItem2" matches "additem", "additems" does not.
      if (*bare == '\0' || FoldCase(c) != *bare) return false;
      ++bare;
    }
    return *bare == '\0';
  };
  bool cart = false, orders = false;
  for (int i = 0; i < scanner.TagCount(); ++i) {
    const TagRecord* tag = scanner.Tag(i);
    auto named = std::find_if(tag->attributes.begin(), tag->attributes.end(), [](const TagAttribute& a) {
      return a.name.size() == 4 && FoldCase(a.name) == "name";
    });
    if (named == tag->attributes.end()) continue;
    // An add-item control decides at once. View-cart and get-orders are only noted, so a form
    // holding both is a view-cart button.
    if (bare_name_is(named->value, "additem")) {
      kind = StoreFormKind::kPurchase;
      return true;
    }
    cart = cart || bare_name_is(named->value, "openshopcart");
    orders = orders || bare_name_is(named->value, "getorders");
  }
  if (cart) kind = StoreFormKind::kViewCart;
  else if (orders) kind = StoreFormKind::kGetOrders;
  return cart || orders;
}

void SurveyOne(const oxmHTML& scanner, int code, SurveyedButton& button, const std::string& key) {
  if (code == kScanOddMarkup)
    button.problems.push_back("odd markup inside the form (a \"<\" inside a tag, or an \"=\" without a name)");
  // Tag 0 is the form's own start tag, since each region begins at "<form".
  button.action = scanner.AttributeValue(0, "action");
  std::string select_name;
  std::vector<std::pair<std::string, std::string>> raw;
  for (int i = 0; i < scanner.TagCount(); ++i) {
    const std::string tag = FoldCase(scanner.TagName(i));
    // Options are recorded one entry each under the name of the select they sit in; an option
    // outside any select, or in an unnamed one, is dropped.
    if (tag == "select") {
      select_name = scanner.AttributeValue(i, "name");
    } else if (tag == "/select") {
      select_name.clear();
    } else if (tag == "option" && !select_name.empty()) {
      raw.emplace_back(select_name, scanner.AttributeValue(i, "value"));
    } else if (tag == "input" || tag == "textarea" || tag == "button") {
      std::string name = scanner.AttributeValue(i, "name");
      if (!name.empty()) raw.emplace_back(name, scanner.AttributeValue(i, "value"));
    }
  }

  bool enciphered = false;
  bool undeciphered = false;
  for (auto& [name, value] : raw) {
    // Only values starting with "~" count as protected; zovkey is the check itself and is left
    // enciphered here.
    if (value.empty() || value[0] != '~' || BareName(name) == "zovkey") continue;
    enciphered = true;
    if (key.empty()) undeciphered = true;
    else value = DecipherField(value, key);
  }
  button.fields = raw;
  const bool has_check = !FieldValueOf(raw, "zovkey").empty();
  // Plain when there are neither protected values nor a check; no key when a value stayed
  // enciphered or a check exists without a key; no check when only one of the two exists;
  // otherwise the deciphered zovkey is compared with the sum over the fields.
  if (!enciphered && !has_check) button.protection = ProtectionVerdict::kPlain;
  else if (undeciphered || (key.empty() && has_check)) button.protection = ProtectionVerdict::kNoKey;
  else if (enciphered != has_check) button.protection = ProtectionVerdict::kNoCheck;
  else
    button.protection = DecipherField(FieldValueOf(raw, "zovkey"), key) == ProtectionSumBytes(raw)
                            ? ProtectionVerdict::kMatch
                            : ProtectionVerdict::kMismatch;

  button.merchant = FieldValueOf(raw, "merchant");
  // Presence is tested, not value, so an empty merchant field raises no problem.
  if (!HasField(raw, "merchant")) button.problems.push_back("no merchant field");
  if (button.kind == StoreFormKind::kPurchase) {
    for (const char* needed : {"sku", "description", "price"})
      if (!HasField(raw, needed)) button.problems.push_back(std::string("no ") + needed + " field");
  }
}

}  // namespace

const char* StoreFormKindName(StoreFormKind kind) {
  switch (kind) {
    case StoreFormKind::kPurchase: return "purchase";
    case StoreFormKind::kViewCart: return "view-cart";
    case StoreFormKind::kGetOrders: return "get-orders";
  }
  // Reached only for a value outside the enumeration.
  return "purchase";
}

const char* EndpointVerdictName(EndpointVerdict verdict) {
  switch (verdict) {
    case EndpointVerdict::kCurrent: return "current";
    case EndpointVerdict::kLegacy: return "legacy";
    case EndpointVerdict::kForeign: return "foreign";
    case EndpointVerdict::kMissing: return "missing";
  }
  return "missing";
}

const char* ProtectionVerdictName(ProtectionVerdict verdict) {
  switch (verdict) {
    case ProtectionVerdict::kPlain: return "plain";
    case ProtectionVerdict::kMatch: return "match";
    case ProtectionVerdict::kMismatch: return "mismatch";
    case ProtectionVerdict::kNoKey: return "no key";
    case ProtectionVerdict::kNoCheck: return "no check";
  }
  return "plain";
}

std::vector<SurveyedButton> SurveyStoreButtons(const std::string& page, const std::string& key,
                                               const std::string& account, const std::string& order_endpoint,
                                               const std::string& retrieve_endpoint) {
  std::vector<SurveyedButton> buttons;
  LineCounter lines(page);
  oxmHTML scanner;
  std::size_t at = FindFormStart(page, 0);
  while (at != std::string::npos) {
    // Searching from at + 1 keeps the current start from being found again; the next start also
    // bounds this form's region.
    std::size_t next = FindFormStart(page, at + 1);
    const std::size_t limit = next == std::string::npos ? page.size() : next;
    std::size_t end = FindFormEnd(page, at, limit);
    const bool closed = end != std::string::npos;
    // The scanner leaves the last character unscanned.
    const int code = scanner.Load(page.substr(at, (closed ? end : limit) - at) + " ");

    SurveyedButton button;
    if (StoreFormKindOf(scanner, button.kind)) {
      button.offset = at;
      button.line = lines.LineAt(at);
      if (!closed) button.problems.push_back("the form has no </form>");
      SurveyOne(scanner, code, button, key);
      // Get-orders buttons are judged against the retrieve endpoint, and the other two kinds
      // against the order endpoint.
      button.endpoint = JudgeEndpoint(
          button.action, button.kind == StoreFormKind::kGetOrders ? retrieve_endpoint : order_endpoint);
      // Both the account and the merchant value must be non-empty for an other-merchant verdict.
      button.other_merchant = !account.empty() && !button.merchant.empty() && button.merchant != account;
      buttons.push_back(std::move(button));
    }
    at = next;
  }
  return buttons;
}

}  // namespace quillcart
