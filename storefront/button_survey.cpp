#include "storefront/button_survey.h"

#include <algorithm>

#include "services/encodings.h"
#include "services/endpoints.h"
#include "services/text_ops.h"
#include "storefront/html_scanner.h"
#include "storefront/purchase_button.h"
#include "storefront/text_search.h"

namespace quillcart {
namespace {

// The name of a control without its digits, as the readers match them.
std::string BareName(const std::string& name) { return FoldCase(StripCharacters(name, "0123456789")); }

bool IsTagStartAt(const std::string& page, std::size_t at, std::size_t length) {
  if (at + length >= page.size()) return at + length == page.size();
  char next = page[at + length];
  return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n';
}

// The next "<form" start tag at or after `from`.
std::size_t FindFormStart(const std::string& page, std::size_t from) {
  static const FoldedPattern kStart("<form");
  while (true) {
    std::size_t at = kStart.Find(page.data(), page.size(), from);
    if (at == std::string::npos || IsTagStartAt(page, at, kStart.size())) return at;
    from = at + 1;
  }
}

// Just past the ">" of the next "</form" end tag at or after `from`.
std::size_t FindFormEnd(const std::string& page, std::size_t from, std::size_t limit) {
  static const FoldedPattern kEnd("</form");
  while (true) {
    std::size_t at = kEnd.Find(page.data(), page.size(), from, limit);
    if (at == std::string::npos) return std::string::npos;
    if (IsTagStartAt(page, at, kEnd.size())) {
      std::size_t close = page.find('>', at);
      return close == std::string::npos ? std::string::npos : close + 1;
    }
    from = at + 1;
  }
}

int LineAt(const std::string& page, std::size_t offset) {
  return 1 + static_cast<int>(std::count(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

bool Contains(const std::string& folded_haystack, const std::string& needle) {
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

std::string FieldValueOf(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& bare) {
  for (const auto& [name, value] : fields)
    if (BareName(name) == bare) return value;
  return {};
}

bool HasField(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& bare) {
  return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return BareName(f.first) == bare; });
}

void SurveyOne(const std::string& form, SurveyedButton& button, const std::string& key) {
  oxmHTML scanner;
  int code = scanner.Load(form + " ");
  if (code == kScanOddMarkup)
    button.problems.push_back("odd markup inside the form (a \"<\" inside a tag, or an \"=\" without a name)");
  button.action = scanner.AttributeValue(0, "action");
  std::string select_name;
  std::vector<std::pair<std::string, std::string>> raw;
  for (int i = 0; i < scanner.TagCount(); ++i) {
    const std::string tag = FoldCase(scanner.TagName(i));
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
    if (value.empty() || value[0] != '~' || BareName(name) == "zovkey") continue;
    enciphered = true;
    if (key.empty()) undeciphered = true;
    else value = DecipherField(value, key);
  }
  button.fields = raw;
  const bool has_check = !FieldValueOf(raw, "zovkey").empty();
  if (!enciphered && !has_check) button.protection = ProtectionVerdict::kPlain;
  else if (undeciphered || (key.empty() && has_check)) button.protection = ProtectionVerdict::kNoKey;
  else if (enciphered != has_check) button.protection = ProtectionVerdict::kNoCheck;
  else
    button.protection = DecipherField(FieldValueOf(raw, "zovkey"), key) == ProtectionSumBytes(raw)
                            ? ProtectionVerdict::kMatch
                            : ProtectionVerdict::kMismatch;

  button.merchant = FieldValueOf(raw, "merchant");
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
  std::size_t at = FindFormStart(page, 0);
  while (at != std::string::npos) {
    std::size_t next = FindFormStart(page, at + 1);
    std::size_t end = FindFormEnd(page, at, next == std::string::npos ? page.size() : next);
    const bool closed = end != std::string::npos;
    const std::string form = page.substr(at, (closed ? end : (next == std::string::npos ? page.size() : next)) - at);

    SurveyedButton button;
    bool store_form = true;
    if (FindFieldAttribute(form, "additem", "name", button.action)) button.kind = StoreFormKind::kPurchase;
    else if (FindFieldAttribute(form, "openshopcart", "name", button.action)) button.kind = StoreFormKind::kViewCart;
    else if (FindFieldAttribute(form, "getorders", "name", button.action)) button.kind = StoreFormKind::kGetOrders;
    else store_form = false;
    if (store_form) {
      button.offset = at;
      button.line = LineAt(page, at);
      if (!closed) button.problems.push_back("the form has no </form>");
      SurveyOne(form, button, key);
      button.endpoint = JudgeEndpoint(
          button.action, button.kind == StoreFormKind::kGetOrders ? retrieve_endpoint : order_endpoint);
      button.other_merchant = !account.empty() && !button.merchant.empty() && button.merchant != account;
      buttons.push_back(std::move(button));
    }
    at = next;
  }
  return buttons;
}

}  // namespace quillcart
