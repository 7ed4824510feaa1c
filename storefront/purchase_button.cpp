#include "storefront/purchase_button.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "services/button_check.h"
#include "services/encodings.h"
#include "services/prompts.h"
#include "services/store.h"
#include "services/text_ops.h"
#include "storefront/html_scanner.h"
#include "storefront/text_search.h"

namespace quillcart {
namespace {

constexpr std::size_t kNpos = std::string::npos;
const char* const kCrLf = "\r\n";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// 0-based index of `pattern` in `text` from `from`, letter case ignored.
std::size_t FindIgnoreCase(const std::string& text, const std::string& pattern,
                           std::size_t from = 0) {
  if (pattern.empty() || from > text.size()) return kNpos;
  return FoldedPattern(pattern).Find(text.data(), text.size(), from);
}

// The working copy the editing operations search: lower case, comments
// blanked, so positions in it are positions in the HTML.
std::string WorkingCopy(const std::string& html) {
  std::string copy = FoldCase(html);
  BlankComments(copy);
  return copy;
}

std::size_t SkipLineBreaks(const std::string& text, std::size_t i) {
  while (i < text.size() && IsLineBreak(text[i])) ++i;
  return i;
}

void Warn(const char* caption, const std::string& text, PromptIcon icon = PromptIcon::kNone) {
  ShowMessage(caption, text, icon);
}

std::string YesNo(bool on) { return on ? "yes" : "no"; }

// What writing a button takes from the store, read once per button: a
// catalogue writes thousands, and each read is a visit to the store file.
struct WriterSettings {
  std::string order_endpoint;  // nCGIPath
  std::string company;         // CurrentCompany
  std::string account;         // CurrentSerial
  bool protection = false;     // the account asks for protected fields
  std::string stored_key;      // EncryptionKey as stored
  std::string key_check;       // EncryptionKeyCheck
};

WriterSettings ReadWriterSettings() {
  WriterSettings s;
  const std::vector<std::string> stored =
      ReadProductAndAccountValues({"nCGIPath", "CurrentCompany", "CurrentSerial"},
                                  {kSecurityValueName, kEncryptionKeyValueName, kEncryptionKeyCheckValueName});
  s.order_endpoint = stored[0];
  s.company = stored[1];
  s.account = stored[2];
  s.protection = stored[3] == "encrypt" || stored[3] == "force";
  s.stored_key = stored[4];
  s.key_check = stored[5];
  return s;
}

// The merchant's private key when the account asks for protection.
std::string ProtectionKey(const WriterSettings& s) {
  return s.protection ? DecodeStoredKey(s.stored_key) : std::string();
}

// A key stored on another computer decodes to other bytes here; buttons
// enciphered with them could never be read by the service.
bool ProtectionKeyUsable(const WriterSettings& s) {
  return !s.protection || StoredKeyCheckHolds(s.stored_key, s.key_check);
}

}  // namespace

// ---- Model ---------------------------------------------------------------

PurchaseButton::PurchaseButton(const std::string& html, const std::string& location) {
  page_location = location;
  ReadPurchaseButton(*this, html);
}

void PurchaseButton::Reset() {
  // Field by field from a record made once: a fresh record would bring its
  // five hundred empty options to move over, for every button read.
  static const PurchaseButton kDefaults;
  for (PurchaseOption& option : options) {
    if (!option.group.empty() || !option.label.empty() || option.adjustment != 0) option = PurchaseOption();
  }
  option_count = kDefaults.option_count;
  option_style = kDefaults.option_style;
  for (std::string* text : {&sku, &description, &quantity_discounts, &caption, &checkout_target,
                            &personal_message, &continue_shopping})
    text->clear();
  price = kDefaults.price;
  weight = kDefaults.weight;
  quantity_lock = kDefaults.quantity_lock;
  image_width = kDefaults.image_width;
  image_height = kDefaults.image_height;
  message_columns = kDefaults.message_columns;
  message_rows = kDefaults.message_rows;
  taxable = kDefaults.taxable;
  free_shipping = kDefaults.free_shipping;
  no_shopping_cart = kDefaults.no_shopping_cart;
  image_button = kDefaults.image_button;
  quantity_box = kDefaults.quantity_box;
  no_minimums = kDefaults.no_minimums;
  whole_quantities_only = kDefaults.whole_quantities_only;
  quantity_discount = kDefaults.quantity_discount;
}

bool PurchaseButton::AddOption(const std::string& group, const std::string& label,
                               double adjustment) {
  if (option_count < 0 || option_count >= kMaxOptions) return false;
  options[static_cast<std::size_t>(option_count)] = {group, label, adjustment};
  ++option_count;
  return true;
}

// ---- Formats -------------------------------------------------------------

std::string FormatGeneralNumber(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // Fifteen significant digits, then the exponent after rounding decides
  // between fixed and scientific notation.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14E", value);
  std::string text(buffer);
  const bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  const std::size_t e = text.find('E');
  const int exponent = std::atoi(text.c_str() + e + 1);
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  if (exponent < 15 && exponent >= -5) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
      } else {
        out += digits.substr(0, whole);
        out += '.';
        out += digits.substr(whole);
      }
    }
  } else {
    out += digits.substr(0, 1);
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
  }
  return out;
}

std::string FormatOptionValue(double adjustment, const std::string& label, int position) {
  std::string out = adjustment > 0 ? "+" : "";
  out += FormatGeneralNumber(adjustment);
  out += ';';
  out += label;
  out += ';';
  out += std::to_string(position);
  return out;
}

std::string SplitField(const std::string& text, int i) {
  std::size_t from = 0;
  for (int n = 0; n < i; ++n) {
    std::size_t semicolon = text.find(';', from);
    if (semicolon == kNpos) return std::string();
    from = semicolon + 1;
  }
  std::size_t to = text.find(';', from);
  return text.substr(from, to == kNpos ? kNpos : to - from);
}

std::string FormatQuantityBreaks(const std::vector<QuantityBreak>& breaks) {
  std::string out;
  for (const QuantityBreak& b : breaks) {
    out += b.quantity;
    out += '-';
    out += b.price;
    out += ';';
  }
  return out;
}

std::vector<QuantityBreak> ParseQuantityBreaks(const std::string& text) {
  std::vector<QuantityBreak> breaks;
  QuantityBreak current;
  bool on_price = false;
  for (char c : text) {
    if (c == '-') {
      on_price = true;
    } else if (c == ';') {
      breaks.push_back(std::move(current));
      current = QuantityBreak();
      on_price = false;
    } else {
      (on_price ? current.price : current.quantity).push_back(c);
    }
  }
  return breaks;
}

// ---- Element editing -----------------------------------------------------

void BlankComments(std::string& text) {
  std::size_t from = 0;
  while ((from = text.find("<!--", from)) != kNpos) {
    std::size_t close = text.find("-->", from + 4);
    std::size_t through = close == kNpos ? text.size() : close + 1;
    for (std::size_t i = from; i < through; ++i) text[i] = '0';
    from = through;
  }
}

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == ':';
}

// One attribute of a tag in the working copy: where its name stands and,
// when it has an "=", where its value runs (quotes included).
struct AttributeSpan {
  std::string name;  // lower case, as in the copy
  std::size_t name_at = 0;
  bool has_value = false;
  std::size_t value_from = 0;
  std::size_t value_to = 0;  // one past
};

// A start tag of the working copy: its "<", its ">" (kNpos when the text
// ends first or a quoted value never closes), its name and attributes.
struct TagSpan {
  std::size_t open = kNpos;
  std::size_t close = kNpos;
  std::string name;
  std::vector<AttributeSpan> attributes;

  const AttributeSpan* Attribute(const std::string& lower) const {
    for (const AttributeSpan& a : attributes) {
      if (a.name == lower) return &a;
    }
    return nullptr;
  }
};

// Reads the start tag whose "<" stands at `open`; false when no tag name
// follows the "<" (text, end tags, comments).
bool ReadTag(const std::string& copy, std::size_t open, TagSpan& tag) {
  std::size_t i = open + 1;
  if (i >= copy.size() || !std::isalpha(static_cast<unsigned char>(copy[i]))) return false;
  // Cleared rather than replaced: a search reads many tags into one record.
  tag.open = open;
  tag.close = kNpos;
  tag.name.clear();
  tag.attributes.clear();
  while (i < copy.size() && IsNameChar(copy[i])) ++i;
  tag.name.assign(copy, open + 1, i - open - 1);
  for (;;) {
    while (i < copy.size() && (IsBlank(copy[i]) || copy[i] == '/')) ++i;
    if (i >= copy.size()) return true;
    if (copy[i] == '>') {
      tag.close = i;
      return true;
    }
    AttributeSpan a;
    a.name_at = i;
    while (i < copy.size() && !IsBlank(copy[i]) && copy[i] != '=' && copy[i] != '>') ++i;
    a.name.assign(copy, a.name_at, i - a.name_at);
    std::size_t j = i;
    while (j < copy.size() && IsBlank(copy[j])) ++j;
    if (j < copy.size() && copy[j] == '=' && !a.name.empty()) {
      ++j;
      while (j < copy.size() && IsBlank(copy[j])) ++j;
      a.has_value = true;
      a.value_from = j;
      if (j < copy.size() && (copy[j] == '"' || copy[j] == '\'')) {
        const std::size_t closing = copy.find(copy[j], j + 1);
        if (closing == kNpos) return true;  // the quote runs to the end: no ">"
        j = closing + 1;
      } else {
        while (j < copy.size() && !IsBlank(copy[j]) && copy[j] != '>') ++j;
      }
      a.value_to = j;
      i = j;
    } else if (a.name.empty()) {
      ++i;  // a stray "=": pass over it
      continue;
    }
    tag.attributes.push_back(std::move(a));
  }
}

bool IsFormControl(const std::string& lower_name) {
  return lower_name == "input" || lower_name == "select" || lower_name == "textarea" ||
         lower_name == "button";
}

// The text of an attribute value without its quotes.
std::string ValueText(const std::string& copy, const AttributeSpan& a) {
  std::string v = copy.substr(a.value_from, a.value_to - a.value_from);
  if (!v.empty() && (v[0] == '"' || v[0] == '\'')) v = v.substr(1, v.size() - 2);
  return v;
}

// Whether the attribute's value, without its quotes and its digits, is
// `wanted`; compared in place, as every tag of a button is asked.
bool ValueWithoutDigitsIs(const std::string& copy, const AttributeSpan& a, const std::string& wanted) {
  std::size_t from = a.value_from, to = a.value_to;
  if (to > from && (copy[from] == '"' || copy[from] == '\'')) {
    ++from;
    to = to - from >= 1 ? to - 1 : from;
  }
  std::size_t matched = 0;
  for (std::size_t i = from; i < to; ++i) {
    const char c = copy[i];
    if (c >= '0' && c <= '9') continue;
    if (matched == wanted.size() || wanted[matched] != c) return false;
    ++matched;
  }
  return matched == wanted.size();
}

// The first form control whose name attribute, without its digits, is
// `field` (as the reader matches names: additem2 is additem).
// Whether `wanted` occurs in `copy` with nothing but digits between its
// letters, as any name that matches it must: most fields a writer sets are
// not in the button yet, and this answers for them without reading a tag.
bool MayHoldName(const std::string& copy, const std::string& wanted) {
  for (std::size_t at = copy.find(wanted[0]); at != kNpos; at = copy.find(wanted[0], at + 1)) {
    std::size_t matched = 1;
    for (std::size_t i = at + 1; i < copy.size() && matched < wanted.size(); ++i) {
      if (copy[i] == wanted[matched]) ++matched;
      else if (copy[i] < '0' || copy[i] > '9') break;
    }
    if (matched == wanted.size()) return true;
  }
  return false;
}

bool FindField(const std::string& copy, const std::string& field, TagSpan& found) {
  const std::string wanted = FoldCase(StripCharacters(field, "0123456789"));
  if (wanted.empty() || !MayHoldName(copy, wanted)) return false;
  TagSpan tag;
  for (std::size_t at = copy.find('<'); at != kNpos; at = copy.find('<', at + 1)) {
    if (!ReadTag(copy, at, tag)) continue;
    if (IsFormControl(tag.name)) {
      const AttributeSpan* name = tag.Attribute("name");
      if (name && name->has_value && ValueWithoutDigitsIs(copy, *name, wanted)) {
        found = std::move(tag);
        return true;
      }
    }
    if (tag.close == kNpos) return false;
    at = tag.close;
  }
  return false;
}

// The first form start tag.
bool FindFormTag(const std::string& copy, TagSpan& found) {
  for (std::size_t at = copy.find("<form"); at != kNpos; at = copy.find("<form", at + 1)) {
    if (ReadTag(copy, at, found) && found.name == "form") return true;
  }
  return false;
}

// Gives the attribute its value inside a located tag of `html`.
void EditAttribute(std::string& html, const std::string& copy, const TagSpan& tag,
                   const std::string& attribute, const std::string& value) {
  if (tag.close == kNpos) {
    Warn("Error", "Hit Invalid HTML", PromptIcon::kError);
    return;
  }
  if (const AttributeSpan* a = tag.Attribute(FoldCase(attribute))) {
    if (!a->has_value) {
      Warn("Error", "HTML Tag does not have proper = sign", PromptIcon::kError);
      return;
    }
    html.replace(a->value_from, a->value_to - a->value_from, "\"" + value + "\"");
    return;
  }
  // Before a self-closing "/" the new attribute keeps the tag well formed.
  std::size_t at = tag.close;
  while (at > tag.open && copy[at - 1] == '/') --at;
  if (at != tag.close) {
    while (at > tag.open && IsBlank(copy[at - 1])) --at;
  }
  html.insert(at, " " + attribute + "=\"" + value + "\"");
}

}  // namespace

std::size_t FindFormEnd(const std::string& text, std::size_t from) {
  return FindEndTag(text, "form", from);
}

std::size_t FindEndTag(const std::string& text, const std::string& name, std::size_t from) {
  // Sought in place: the writers ask this of whole buttons many times,
  // mostly for the form's end.
  static const FoldedPattern kFormEnd("</form");
  const bool form = name.size() == 4 && FoldCase(name) == "form";
  const std::optional<FoldedPattern> other = form ? std::nullopt : std::optional<FoldedPattern>("</" + name);
  const FoldedPattern& pattern = form ? kFormEnd : *other;
  for (std::size_t at = pattern.Find(text.data(), text.size(), from); at != kNpos;
       at = pattern.Find(text.data(), text.size(), at + 1)) {
    const std::size_t after = at + pattern.size();
    if (after >= text.size() || !IsNameChar(text[after])) return at;
  }
  return kNpos;
}

int LocateTag(const std::string& copy, const std::string& field) {
  TagSpan tag;
  return FindField(copy, field, tag) ? static_cast<int>(tag.open) + 1 : 0;
}

void SetTagAttribute(std::string& html, const std::string& identifier,
                     const std::string& attribute, const std::string& value) {
  if (identifier.empty() || value.empty()) return;
  const std::string copy = WorkingCopy(html);
  TagSpan tag;
  if (!FindField(copy, identifier, tag)) {
    std::size_t form_end = FindFormEnd(copy);
    if (form_end == kNpos) return;
    // A new field asked for its type takes that type in place of "hidden":
    // a browser heeds only the first of two type attributes.
    if (FoldCase(attribute) == "type")
      html.insert(form_end, "<input type=\"" + value + "\" name=\"" + identifier + "\">");
    else
      html.insert(form_end, "<input type=\"hidden\" name=\"" + identifier + "\" " + attribute + "=\"" + value +
                                "\">");
    return;
  }
  EditAttribute(html, copy, tag, attribute, value);
}

void SetTagValue(std::string& html, const std::string& identifier, const std::string& value) {
  SetTagAttribute(html, identifier, "value", value);
}

void SetFormTarget(std::string& html, const std::string& action) {
  std::string copy = WorkingCopy(html);
  TagSpan form;
  if (!FindFormTag(copy, form)) return;
  const AttributeSpan* method = form.Attribute("method");
  if (!method || !method->has_value || ValueText(copy, *method) != "post") {
    EditAttribute(html, copy, form, "method", "POST");
    copy = WorkingCopy(html);
    if (!FindFormTag(copy, form)) return;
  }
  if (!action.empty()) EditAttribute(html, copy, form, "action", action);
}

std::size_t RemoveTag(std::string& html, const std::string& identifier) {
  const std::string copy = WorkingCopy(html);
  TagSpan tag;
  if (!FindField(copy, identifier, tag) || tag.close == kNpos) return kNpos;
  html.erase(tag.open, SkipLineBreaks(html, tag.close + 1) - tag.open);
  return tag.open;
}

void RemoveNamedTable(std::string& html, const std::string& marker, bool with_leading_line_break) {
  std::size_t at = FindIgnoreCase(html, marker);
  if (at == kNpos) return;
  std::size_t open = at == 0 ? kNpos : html.rfind('<', at - 1);
  if (open == kNpos) {
    Warn("Testing", "We didn't find the start of the form");
    return;
  }
  // The table's end tag, not the letters: a label such as "Salt/Tablespoon"
  // must not end the table early.
  std::size_t table_end = FindEndTag(html, "table", at);
  if (table_end == kNpos) {
    Warn("Testing", "We didn't find the end of the form");
    return;
  }
  std::size_t close = html.find('>', table_end);
  if (close == kNpos) {
    Warn("Testing", "We didn't find > char after the end of the form");
    return;
  }
  // The line break the writer puts before the option table goes with it,
  // or every save would leave one more.
  if (with_leading_line_break && open >= 2 && html.compare(open - 2, 2, kCrLf) == 0) open -= 2;
  html.erase(open, SkipLineBreaks(html, close + 1) - open);
}

namespace {

constexpr std::string_view kPersonalTableStart = "<table name=\"personaltable\"><tr><td valign=\"top\">";
constexpr std::string_view kPersonalBoxStart = "</td><td><textarea name=\"personalize\" value=\"";
constexpr std::string_view kPersonalTableEnd = "\"></textarea></td></tr></table>";

std::string PersonalTable(const std::string& message, const std::string& columns, const std::string& rows) {
  return std::string(kPersonalTableStart) + message + std::string(kPersonalBoxStart) + message + "\" cols=\"" +
         columns + "\" rows=\"" + rows + std::string(kPersonalTableEnd);
}

// The length of an optional "-" and decimal digits at `at`.
std::size_t IntegerLength(std::string_view text, std::size_t at) {
  std::size_t end = at;
  if (end < text.size() && text[end] == '-') ++end;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return end;
}

// The length of the personal message table exactly as the writer builds it,
// when `text` begins with one: the message stands in it twice, so the
// message is whatever makes both copies and the fixed markup agree. 0 when
// the text holds no such table.
std::size_t WrittenPersonalTableLength(std::string_view text) {
  if (!text.starts_with(kPersonalTableStart)) return 0;
  const std::string_view rest = text.substr(kPersonalTableStart.size());
  for (std::size_t box = rest.find(kPersonalBoxStart); box != std::string_view::npos;
       box = rest.find(kPersonalBoxStart, box + 1)) {
    const std::string_view message = rest.substr(0, box);
    std::size_t at = box + kPersonalBoxStart.size();
    if (rest.substr(at, message.size()) != message) continue;
    at += message.size();
    constexpr std::string_view kColumns = "\" cols=\"";
    constexpr std::string_view kRows = "\" rows=\"";
    if (rest.substr(at, kColumns.size()) != kColumns) continue;
    std::size_t end = IntegerLength(rest, at + kColumns.size());
    if (rest.substr(end, kRows.size()) != kRows) continue;
    end = IntegerLength(rest, end + kRows.size());
    if (rest.substr(end, kPersonalTableEnd.size()) != kPersonalTableEnd) continue;
    return kPersonalTableStart.size() + end + kPersonalTableEnd.size();
  }
  return 0;
}

// The personal message table the writer put in goes whole, whatever its
// message holds ("</table>" included); a table that an editor has reshaped
// is removed as any named table is.
void RemovePersonalTable(std::string& html) {
  const std::string marker = "personaltable\"";
  std::size_t at = FindIgnoreCase(html, marker);
  if (at != kNpos && at > 0) {
    std::size_t open = html.rfind('<', at - 1);
    if (open != kNpos) {
      if (std::size_t length = WrittenPersonalTableLength(std::string_view(html).substr(open))) {
        html.erase(open, SkipLineBreaks(html, open + length) - open);
        return;
      }
    }
  }
  RemoveNamedTable(html, marker);
}

}  // namespace

void SweepOptionElements(std::string& html) {
  static const std::string kMarker = "zov_prodoptions";
  std::string copy = WorkingCopy(html);
  std::size_t first = kNpos, last = 0;  // smallest start, largest end (inclusive)
  // Overwriting only ever removes "<", ">" and "/select" from the copy, so
  // what one search did not find, no later search finds: remember it.
  std::size_t no_open_below = 0;  // no "<" stands before this position
  bool no_end_select = false;
  std::size_t at = copy.find(kMarker);
  while (at != kNpos) {
    std::size_t open = kNpos;
    for (std::size_t i = at; i > no_open_below; --i) {
      if (copy[i - 1] == '<') {
        open = i - 1;
        break;
      }
    }
    if (open == kNpos) {
      // Not inside a tag: leave it and look further.
      no_open_below = at;
      at = copy.find(kMarker, at + kMarker.size());
      continue;
    }
    const std::size_t close = copy.find('>', at);
    if (close == kNpos) break;  // no element can end after here
    std::size_t through = close;
    std::string_view tag(copy.data() + open, close - open + 1);
    if (!no_end_select && tag.find("select") != std::string_view::npos) {
      std::size_t end_select = copy.find("/select", close + 1);
      std::size_t select_close = end_select == kNpos ? kNpos : copy.find('>', end_select);
      if (select_close != kNpos) {
        through = SkipLineBreaks(copy, select_close + 1) - 1;
      } else {
        no_end_select = true;
      }
    }
    for (std::size_t i = open; i <= through; ++i) copy[i] = '0';
    first = std::min(first, open);
    last = std::max(last, through);
    at = copy.find(kMarker, through + 1);
  }
  if (first == kNpos) return;
  // Everything strictly between the ">" before the first element and the
  // "<" after the last one goes, labels and cells included.
  std::size_t from = first == 0 ? kNpos : html.rfind('>', first - 1);
  from = from == kNpos ? 0 : from + 1;
  std::size_t to = html.find('<', last + 1);
  if (to == kNpos) to = html.size();
  html.erase(from, to - from);
}

void EncipherField(std::string& value, const std::string& key, uint32_t& sum) {
  if (value.empty() || key.empty()) return;
  sum += TextCrc32(value);
  value = "~" + Encode64(Rc4Text(key, value));
}

std::string StoredPrivateKey() { return DecodeStoredKey(ReadAccountValue("EncryptionKey")); }

std::string DecipherField(const std::string& value, const std::string& key) {
  if (key.empty() || value.empty() || value[0] != '~') return value;
  return Rc4Text(key, Decode64(value.substr(1)));
}

// ---- Writer --------------------------------------------------------------

std::string SkeletonForm(const std::string& account_number) {
  const std::vector<std::string> stored = ReadRegistryTexts(kMachineRoot, kProductKeyPath, {"nCGIPath", "CurrentCompany"});
  return "<form method=\"POST\" action=\"" + stored[0] + "\">\n" +
         "<input type=\"hidden\" value=\"" + stored[1] +
         "\" name=\"merchantname\">\n" + "<input type=\"hidden\" value=\"" + account_number +
         "\" name=\"merchant\"></form>";
}

std::string FieldBreakingMarkup(const PurchaseButton& b) {
  auto has_quote = [](const std::string& text) { return text.find('"') != kNpos; };
  const std::pair<const char*, const std::string*> texts[] = {
      {"Caption or Picture", &b.caption},
      {"Product Identifier (SKU)", &b.sku},
      {"Line Description", &b.description},
      {"Personal Message Caption", &b.personal_message},
      {"Continue Shopping Link URL", &b.continue_shopping},
      {"Quantity Discount", &b.quantity_discounts},
  };
  for (const auto& [field, text] : texts) {
    if (has_quote(*text)) return field;
  }
  for (int i = 0; i < std::min(std::max(b.option_count, 0), kMaxOptions); ++i) {
    const PurchaseOption& option = b.options[static_cast<std::size_t>(i)];
    if (has_quote(option.group)) return "Option Group";
    if (has_quote(option.label) || option.label.find(';') != kNpos) return "Option Label";
  }
  return std::string();
}

std::string BreaksMarkupMessage(const std::string& field) {
  if (field == "Option Label") return "An Option Label may not hold a double quote (\") or a \";\".";
  return "The " + field + " may not hold a double quote (\").";
}

std::string PurchaseImageAlt(const PurchaseButton& button) {
  return button.description.empty() ? std::string("Add to Shopping Cart") : button.description;
}

namespace {

std::string BuildOptionTable(const PurchaseButton& button, const std::string& key) {
  const bool drop_down = button.option_style == kOptionDropDown;
  std::string t = kCrLf;
  t += "<table name=\"OptionTable\">";
  int g = 0;
  int k = 0;
  const int count = std::min(std::max(button.option_count, 0), kMaxOptions);
  for (int i = 0; i < count; ++i) {
    const PurchaseOption& option = button.options[static_cast<std::size_t>(i)];
    // The first entry always opens a row, with an empty group name when it
    // has none: options outside a list would show as plain text and post
    // nothing.
    if (i == 0 || option.group != button.options[static_cast<std::size_t>(i - 1)].group) {
      if (i != 0) {
        if (drop_down) t += "</select></td>";
        t += "</tr>";
        t += kCrLf;
        k = 0;
        g += 2;
      }
      t += "<tr>";
      t += kCrLf;
      t += "<td>" + option.group + " &nbsp; </td>" + kCrLf;
      if (drop_down) {
        t += "<td><select size=\"1\" name=\"zov_prodoptions" + std::to_string(g) + "\" rname=\"" +
             option.group + "\">" + kCrLf;
      }
      ++k;
    }
    std::string v = FormatOptionValue(option.adjustment, option.label, k);
    if (!key.empty()) {
      uint32_t unused = 0;
      EncipherField(v, key, unused);
    }
    if (drop_down) {
      t += "<option value=\"" + v + "\">" + option.label + "</option>" + kCrLf;
    } else {
      t += "<td><input type=\"radio\" name=\"zov_prodoptions" + std::to_string(g) +
           "\" rname=\"" + option.group + "\" value=\"" + v + "\">" + option.label + "</td>" +
           kCrLf;
    }
    ++k;
  }
  if (drop_down) {
    t += "</select></td>";
    t += kCrLf;
  }
  t += "</tr></table>";
  t += kCrLf;
  return t;
}

void WritePurchaseSteps(const PurchaseButton& b, std::string& h, const WriterSettings& settings) {
  const std::string key = ProtectionKey(settings);
  uint32_t sum = 0;
  auto set = [&](const char* name, const std::string& value) { SetTagValue(h, name, value); };
  auto set_protected = [&](const char* name, std::string value) {
    if (!key.empty()) EncipherField(value, key, sum);
    SetTagValue(h, name, value);
  };

  SetFormTarget(h, settings.order_endpoint);

  if (b.image_button) {
    set("additem", "Add to Shopping Cart");
    SetTagAttribute(h, "additem", "type", "image");
    SetTagAttribute(h, "additem", "src", b.caption);
    if (b.image_width != 0) SetTagAttribute(h, "additem", "width", std::to_string(b.image_width));
    if (b.image_height != 0)
      SetTagAttribute(h, "additem", "height", std::to_string(b.image_height));
    SetTagAttribute(h, "additem", "alt", PurchaseImageAlt(b));
  } else {
    set("additem", b.caption);
    SetTagAttribute(h, "additem", "type", "submit");
  }

  set_protected("sku", b.sku);
  set_protected("price", "$" + FormatGeneralNumber(b.price));
  set_protected("description", b.description);
  set_protected("weight", FormatGeneralNumber(b.weight));
  set_protected("ship_free", YesNo(b.free_shipping));

  if (b.quantity_box) {
    const std::string copy = WorkingCopy(h);
    if (LocateTag(copy, "zov_quantity_input") == 0) {
      // Directly before the button input, found as every field is.
      const int button_at = LocateTag(copy, "additem");
      if (button_at != 0) {
        h.insert(static_cast<std::size_t>(button_at - 1),
                 "<input type=\"text\" name=\"zov_quantity_input\" size=\"4\" value=\"1\"> &nbsp;");
      }
    }
  } else {
    // The box went in with a spacer behind it; it leaves with it, or every
    // on and off would leave one more spacer in the page.
    static const std::string kSpacer = " &nbsp;";
    std::size_t at = RemoveTag(h, "zov_quantity_input");
    if (at != kNpos && h.compare(at, kSpacer.size(), kSpacer) == 0) h.erase(at, kSpacer.size());
  }

  if (b.quantity_lock != -1) {
    set_protected("quantity_lock", FormatGeneralNumber(b.quantity_lock));
  } else {
    RemoveTag(h, "quantity_lock");
  }
  set_protected("zov_minimumquantity", YesNo(b.no_minimums));
  set_protected("taxable", YesNo(b.taxable));
  set("merchantname", settings.company);
  set("merchant", settings.account);
  set("zov_no_shopping_cart", YesNo(b.no_shopping_cart));
  if (b.quantity_discount) {
    set_protected("quantity", b.quantity_discounts);
  } else {
    RemoveTag(h, "quantity");
  }
  if (b.whole_quantities_only) {
    set("zov_disallowfractionalquantity", "yes");
  } else {
    RemoveTag(h, "zov_disallowfractionalquantity");
  }

  if (!key.empty()) {
    std::string bytes = ProtectionSumText(sum);
    uint32_t unused = 0;
    EncipherField(bytes, key, unused);
    set("zovkey", bytes);
  } else {
    RemoveTag(h, "zovkey");
  }

  if (b.checkout_target == "new" || b.checkout_target == "parent") {
    set("checkoutTarget", b.checkout_target);
  } else {
    RemoveTag(h, "checkouttarget");
  }
  if (!b.continue_shopping.empty()) {
    set("continue_shopping", b.continue_shopping);
  } else {
    RemoveTag(h, "continue_shopping");
  }

  RemovePersonalTable(h);
  if (!b.personal_message.empty()) {
    std::string table = PersonalTable(b.personal_message, std::to_string(b.message_columns),
                                      std::to_string(b.message_rows));
    std::size_t form_end = FindFormEnd(WorkingCopy(h));
    if (form_end != kNpos) h.insert(form_end, table);
  }

  RemoveNamedTable(h, "optiontable\"", true);
  SweepOptionElements(h);
  if (b.option_count != 0) {
    std::string table = BuildOptionTable(b, key);
    std::size_t form_end = FindFormEnd(WorkingCopy(h));
    if (form_end != kNpos) {
      h.insert(form_end, table);
    } else {
      Warn("Testing", "Could not find the end of the form.");
    }
  }
}

}  // namespace

bool WritePurchaseButton(const PurchaseButton& button, std::string& html) {
  const WriterSettings settings = ReadWriterSettings();
  if (!ProtectionKeyUsable(settings)) {
    Warn("Security Warning", kStoredKeyUnusableMessage);
    return false;
  }
  try {
    WritePurchaseSteps(button, html, settings);
  } catch (const std::exception& e) {
    Warn("Testing", e.what());
  } catch (...) {
    Warn("Testing", "Unknown failure while writing the button.");
  }
  return true;
}

// ---- Reader --------------------------------------------------------------

namespace {

double FieldNumber(const std::string& text) { return TextToFloat(text); }

// Tag t's name equals `lower` (lower case), letter case ignored.
bool IsTagNamed(const oxmHTML& scanner, int t, std::string_view lower) {
  const TagRecord* tag = scanner.Tag(t);
  if (!tag || tag->name.size() != lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (FoldCase(tag->name[i]) != lower[i]) return false;
  }
  return true;
}

void ReadOption(PurchaseButton& b, const std::string& group, const std::string& value,
                const std::string& key) {
  if (b.option_count >= kMaxOptions) return;
  const std::string v = DecipherField(value, key);
  b.AddOption(group, SplitField(v, 1), TextToFloat(SplitField(v, 0)));
}

void ReadPurchaseSteps(PurchaseButton& b, const std::string& html) {
  b.Reset();
  std::string key;
  if (FindIgnoreCase(html, "zovkey") != kNpos) {
    key = StoredPrivateKey();
    if (key.empty()) {
      Warn("Error", "This button is encrypted and we do not have the encryption key.",
           PromptIcon::kError);
      return;
    }
  }
  std::string w = html + " ";
  BlankComments(w);
  oxmHTML scanner;
  scanner.Load(w);
  const int form = scanner.FindTag("form");
  if (form == -1) {
    Warn("Testing", "Didn't find Form");
    return;
  }
  auto value_of = [&](int t) { return scanner.AttributeValue(t, "value"); };
  auto deciphered = [&](int t) { return DecipherField(value_of(t), key); };

  for (int t = scanner.FirstChild(form); t != -1; t = scanner.NextDescendant(form, t)) {
    const std::string name =
        FoldCase(StripCharacters(scanner.AttributeValue(t, "name"), "0123456789"));
    if (name == "additem") {
      if (FoldCase(scanner.AttributeValue(t, "type")) == "image") {
        b.image_button = true;
        b.caption = scanner.AttributeValue(t, "src");
        b.image_height = TextToInt(scanner.AttributeValue(t, "height"));
        b.image_width = TextToInt(scanner.AttributeValue(t, "width"));
      } else {
        b.image_button = false;
        b.caption = value_of(t);
        b.image_width = 0;
        b.image_height = 0;
      }
    } else if (name == "sku") {
      b.sku = deciphered(t);
    } else if (name == "price") {
      b.price = FieldNumber(StripCharacters(deciphered(t), "$"));
    } else if (name == "description") {
      b.description = deciphered(t);
    } else if (name == "weight") {
      b.weight = FieldNumber(deciphered(t));
    } else if (name == "ship_free") {
      b.free_shipping = deciphered(t) == "yes";
    } else if (name == "quantity_lock") {
      b.quantity_lock = FieldNumber(deciphered(t));
    } else if (name == "zov_minimumquantity") {
      b.no_minimums = deciphered(t) == "yes";
    } else if (name == "taxable") {
      b.taxable = deciphered(t) != "no";
    } else if (name == "zov_quantity_input") {
      b.quantity_box = true;
    } else if (name.compare(0, 15, "zov_prodoptions") == 0) {
      const std::string group = scanner.AttributeValue(t, "rname");
      if (IsTagNamed(scanner, t, "select")) {
        b.option_style = kOptionDropDown;
        for (int c = scanner.NextDescendant(t, t); c != -1 && b.option_count < kMaxOptions;
             c = scanner.NextDescendant(t, c)) {
          if (IsTagNamed(scanner, c, "option")) ReadOption(b, group, value_of(c), key);
        }
      } else {
        b.option_style = kOptionRadio;
        ReadOption(b, group, value_of(t), key);
      }
    } else if (name == "zov_no_shopping_cart") {
      b.no_shopping_cart = value_of(t) == "yes";
    } else if (name == "quantity") {
      b.quantity_discount = true;
      b.quantity_discounts = deciphered(t);
    } else if (name == "checkouttarget") {
      b.checkout_target = FoldCase(value_of(t));
    } else if (name == "personalize") {
      b.personal_message = value_of(t);
      b.message_columns = TextToInt(scanner.AttributeValue(t, "cols"));
      b.message_rows = TextToInt(scanner.AttributeValue(t, "rows"));
    } else if (name == "continue_shopping") {
      b.continue_shopping = value_of(t);
    } else if (name == "zov_disallowfractionalquantity") {
      b.whole_quantities_only = value_of(t) == "yes";
    }
  }
}

}  // namespace

void ReadPurchaseButton(PurchaseButton& button, const std::string& html) {
  try {
    ReadPurchaseSteps(button, html);
  } catch (const std::exception& e) {
    Warn("Testing", e.what());
  } catch (...) {
    Warn("Testing", "Unknown failure while reading the button.");
  }
}

}  // namespace quillcart
