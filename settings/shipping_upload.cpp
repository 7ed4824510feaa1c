/*
 * Turns the stored shipping values into the service's shipping upload and posts it. Each uploaded
 * value is read by its stored name and written as "~field=value" pieces into five section texts.
 * The discount, handling, insurance and minimum sections are filled only when their enable flag is
 * "1". The shipping section's fields depend on the stored method. UploadShippingSettings reads the
 * values first, then checks the account, asks for the admin password and posts, judging success by
 * the HTTP status and the answer's text.
 */
#include "settings/shipping_upload.h"

#include <map>

#include "services/endpoints.h"
#include "services/http_client.h"
#include "services/library_state.h"
#include "services/prompts.h"
#include "services/store.h"
#include "services/text_ops.h"
#include "settings/admin_password.h"
#include "settings/shipping_settings.h"

namespace quillcart {

namespace {

// Translates a stored selection index into the word the service expects; kNone passes the text
// through. A value with no matching pair becomes the empty text, so compare type "3" sends
// "~shipping=". Chart comparison indexes map differently from compare type: stored "0" is
// "bytotal" there, not "byweight".
std::string MappedValue(const std::string& stored, UploadMapping mapping) {
  struct Word {
    UploadMapping mapping;
    const char* stored;
    const char* sent;
  };
  static const Word words[] = {
      {UploadMapping::kCompareType, "0", "byweight"},
      {UploadMapping::kCompareType, "1", "byquantity"},
      {UploadMapping::kCompareType, "2", "bytotal"},
      {UploadMapping::kChartComparison, "1", "byweight"},
      {UploadMapping::kChartComparison, "2", "byquantity"},
      {UploadMapping::kChartComparison, "0", "bytotal"},
      {UploadMapping::kOrigin, "0", "US"},
      {UploadMapping::kOrigin, "1", "PR"},
      {UploadMapping::kPickup, "0", "Regular Daily Pickup"},
      {UploadMapping::kPickup, "1", "On Call Air"},
      {UploadMapping::kPickup, "2", "One Time Pickup"},
      {UploadMapping::kPickup, "3", "Letter Center"},
      {UploadMapping::kPickup, "4", "Customer Counter"},
  };
  if (mapping == UploadMapping::kNone) return stored;
  for (const Word& word : words) {
    if (word.mapping == mapping && stored == word.stored) return word.sent;
  }
  return {};
}

using S = ShippingSetting;

std::string Read(const StoredValueReader& read, ShippingSetting setting) { return read(StoredName(setting)); }

// One upload field: the name the service knows it by, and the value it sends.
struct FieldSpec {
  const char* field;
  ShippingSetting value;
  UploadMapping mapping = UploadMapping::kNone;
};

// Concatenates the pieces in the order given; a setting whose stored text is empty adds nothing,
// so the service sees that field as absent.
std::string Fields(const StoredValueReader& read, std::initializer_list<FieldSpec> fields) {
  std::string text;
  for (const FieldSpec& f : fields) text += UploadField(f.field, Read(read, f.value), f.mapping);
  return text;
}

// Every method text begins with the type field, unless the stored method is empty. A method
// outside "0" to "5" sends only that field. Example: method "3" with chart comparison "1" and
// chart "0-4;" gives "~type=3~comparison=byweight~chart=0-4;".
std::string ShippingText(const StoredValueReader& read) {
  const std::string method = Read(read, S::kMethod);
  std::string text = UploadField("type", method);
  using M = UploadMapping;
  if (method == "0") return text + Fields(read, {{"chart", S::kUserChoices}});
  if (method == "1") {
    return text + Fields(read, {{"shipping", S::kCompareType, M::kCompareType},
                                {"base", S::kBaseRate},
                                {"message", S::kShippingMessage},
                                {"rate", S::kUnitRate},
                                {"minimum", S::kMinimumCharge}});
  }
  if (method == "2") {
    return text + Fields(read, {{"shipping", S::kCompareType, M::kCompareType},
                                {"rate", S::kUnitRate},
                                {"chart", S::kBaseRates}});
  }
  if (method == "3") {
    return text + Fields(read, {{"comparison", S::kChartComparison, M::kChartComparison}, {"chart", S::kRateChart}});
  }
  if (method == "4") {
    return text + Fields(read, {{"comparison", S::kChartComparison, M::kChartComparison}, {"chart", S::kNamedCharts}});
  }
  if (method == "5") {
    return text + Fields(read, {{"base", S::kUpsAdditionalCost},
                                {"origin", S::kUpsOrigin, M::kOrigin},
                                {"postal", S::kUpsPostalCode},
                                {"method", S::kUpsPickup, M::kPickup},
                                {"package", S::kUpsPackage},
                                {"service", S::kUpsServices},
                                {"fallprice", S::kUpsFallbackPrice},
                                {"fallmessage", S::kUpsFallbackMessage}});
  }
  return text;
}

}  // namespace

// An empty stored value yields no piece at all, not "~field=". The mapping applies only to
// non-empty text.
std::string UploadField(const std::string& field, const std::string& stored, UploadMapping mapping) {
  if (stored.empty()) return {};
  return "~" + field + "=" + MappedValue(stored, mapping);
}

// An enable flag counts only when it is exactly "1"; otherwise that section stays the empty text
// and is still sent as an empty form value. The minimum section sends its own enable flag as
// "ship", which is always "1" there.
ShippingUploadTexts BuildShippingUploadTexts(const StoredValueReader& read) {
  ShippingUploadTexts texts;
  if (Read(read, S::kDiscountEnabled) == "1") {
    texts.discount = Fields(read, {{"compare", S::kDiscountComparison},
                                   {"point", S::kDiscountThreshold},
                                   {"caption", S::kDiscountCaption},
                                   {"savings", S::kDiscountRate},
                                   {"type", S::kDiscountType}});
  }
  if (Read(read, S::kHandlingEnabled) == "1") {
    texts.handling = Fields(read, {{"base", S::kHandlingBase},
                                   {"caption", S::kHandlingCaption},
                                   {"minimum", S::kHandlingMinimum},
                                   {"rate", S::kHandlingRate},
                                   {"type", S::kHandlingKind}});
  }
  if (Read(read, S::kInsuranceEnabled) == "1") {
    texts.insurance = Fields(read, {{"base", S::kInsuranceBase},
                                    {"caption", S::kInsuranceCaption},
                                    {"minimum", S::kInsuranceMinimum},
                                    {"rate", S::kInsuranceRate},
                                    {"type", S::kInsuranceKind}});
  }
  if (Read(read, S::kMinimumEnabled) == "1") {
    texts.minimum = Fields(read, {{"comparison", S::kMinimumComparison},
                                  {"caption", S::kMinimumMessage},
                                  {"rate", S::kMinimumAmount},
                                  {"ship", S::kMinimumEnabled}});
  }
  texts.shipping = ShippingText(read);
  return texts;
}

// Built once on first call, in the table's order, keeping only entries marked as uploaded.
// ReadAccountValues is given these names, and its results are paired with them by position.
const std::vector<std::string>& ShippingUploadValueNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const ShippingValue& value : ShippingValues())
      if (value.uploaded) list.push_back(value.name);
    return list;
  }();
  return names;
}

// Each part is URL-encoded so that "&" or "=" inside a caption or chart text cannot split the form
// body.
std::string ShippingUploadBody(const std::string& account, const std::string& password,
                               const ShippingUploadTexts& texts) {
  return "merchant=" + UrlEncode(account) + "&password=" + UrlEncode(password) +
         "&zovaction=uploadshipping&discount=" + UrlEncode(texts.discount) +
         "&handling=" + UrlEncode(texts.handling) + "&insurance=" + UrlEncode(texts.insurance) +
         "&minimum=" + UrlEncode(texts.minimum) + "&shipping=" + UrlEncode(texts.shipping);
}

// Success needs both a completed post and no refusal text anywhere in the answer.
bool UploadAccepted(bool posted, const std::string& answer) {
  return posted && answer.find(kUploadRefusedText) == std::string::npos;
}

ShippingUploadOutcome UploadShippingSettings(WindowHandle owner, int timeout_seconds, int attempts) {
  const std::vector<std::string>& names = ShippingUploadValueNames();
  const std::vector<std::string> stored = ReadAccountValues(names);
  std::map<std::string, std::string> by_name;
  // Keys are case-folded so a lookup by the table's spelling finds its value whatever its letter
  // case. Values beyond the shorter of the two lists are dropped, and a name with no value reads
  // as empty.
  for (std::size_t i = 0; i < names.size() && i < stored.size(); ++i) by_name[FoldCase(names[i])] = stored[i];
  const ShippingUploadTexts texts = BuildShippingUploadTexts([&by_name](const std::string& name) {
    auto it = by_name.find(FoldCase(name));
    return it == by_name.end() ? std::string() : it->second;
  });

  const std::string account = CurrentAccountNumber();
  // The account is checked before the password prompt, so a missing account never asks for a
  // password.
  if (account.empty()) return ShippingUploadOutcome::kNoAccount;
  if (!AskAdminPassword(owner)) return ShippingUploadOutcome::kCancelled;
  const std::string url = ReadProductValue(kAdminEndpointName);
  const std::string body = ShippingUploadBody(account, AdminPassword(), texts);
  bool posted = false;
  long answered = 0;
  std::string answer;
  // The post runs inside the busy prompt; posted, answered and answer are filled by reference and
  // read only after RunBusy returns.
  Prompts().RunBusy(owner, "Saving your shipping settings...", [&] {
    posted = HttpPost(url, body, answer, timeout_seconds, attempts, &answered);
  });
  // An error page of the service did not save the settings, whatever it says.
  if (UploadAccepted(posted && !IsErrorStatus(answered), answer)) return ShippingUploadOutcome::kDone;
  // The warning carries the HTTP status code when there is one; a refused or failed upload leaves
  // the stored values unchanged.
  Prompts().Message({"Warning", WithErrorStatus(kShippingUploadWarning, answered), PromptButtons::kOk, PromptIcon::kNone, owner});
  return ShippingUploadOutcome::kFailed;
}

}  // namespace quillcart
