#include "storefront/purchase_button.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string_view>

#include "services/encodings.h"
#include "services/prompts.h"
#include "services/store.h"
#include "services/text_ops.h"
#include "storefront/html_scanner.h"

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
  return FoldCase(text).find(FoldCase(pattern), from);
}

// The working copy the editing operations search: lower case, comments
// blanked, so positions in it are positions in the HTML.
std::string WorkingCopy(const std::string& html) {
  std::string copy = FoldCase(html);
  BlankComments(copy);
  return copy;
}

// The tag around the 0-based position `at` of `copy`: its "<" found going
// backwards and its ">" going forwards, neither inside a quoted value.
bool TagAround(const std::string& copy, std::size_t at, std::size_t& open, std::size_t& close) {
  char quote = 0;
  std::size_t i = at;
  bool found = false;
  while (i > 0) {
    --i;
    char c = copy[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '<') {
      found = true;
      break;
    }
  }
  if (!found) return false;
  open = i;
  quote = 0;
  for (std::size_t j = open; j < copy.size(); ++j) {
    char c = copy[j];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      close = j;
      return true;
    }
  }
  return false;
}

std::size_t SkipLineBreaks(const std::string& text, std::size_t i) {
  while (i < text.size() && IsLineBreak(text[i])) ++i;
  return i;
}

void Warn(const char* caption, const std::string& text, PromptIcon icon = PromptIcon::kNone) {
  ShowMessage(caption, text, icon);
}

std::string YesNo(bool on) { return on ? "yes" : "no"; }

bool ProtectionOn() {
  const std::string security = ReadAccountValue(kSecurityValueName);
  return security == "encrypt" || security == "force";
}

// The merchant's private key when the account asks for protection.
std::string ProtectionKey() {
  if (ProtectionOn()) return DecodeStoredKey(ReadAccountValue(kEncryptionKeyValueName));
  return std::string();
}

// A key stored on another computer decodes to other bytes here; buttons
// enciphered with them could never be read by the service.
bool ProtectionKeyUsable() {
  if (!ProtectionOn()) return true;
  return StoredKeyCheckHolds(ReadAccountValue(kEncryptionKeyValueName),
                             ReadAccountValue(kEncryptionKeyCheckValueName));
}

}  // namespace

// ---- Model ---------------------------------------------------------------

PurchaseButton::PurchaseButton(const std::string& html, const std::string& location) {
  page_location = location;
  ReadPurchaseButton(*this, html);
}

void PurchaseButton::Reset() {
  PurchaseButton defaults;
  defaults.page_location = std::move(page_location);
  *this = std::move(defaults);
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

int LocateTag(const std::string& copy, const std::string& value) {
  if (value.empty()) return 0;
  const std::string wanted = FoldCase(value);
  for (char quote : {'"', '\''}) {
    std::size_t at = copy.find(std::string(1, quote) + wanted + quote);
    if (at != kNpos) return static_cast<int>(at) + 1;
  }
  std::size_t at = copy.find(wanted);
  while (at != kNpos) {
    const std::size_t after = at + wanted.size();
    if (after < copy.size() && (IsBlank(copy[after]) || copy[after] == '>')) {
      std::size_t b = at;
      while (b > 0 && IsBlank(copy[b - 1])) --b;
      if (b > 0 && copy[b - 1] == '=') return static_cast<int>(at) + 1;
    }
    at = copy.find(wanted, at + 1);
  }
  return 0;
}

void SetTagAttribute(std::string& html, const std::string& identifier,
                     const std::string& attribute, const std::string& value) {
  if (identifier.empty() || value.empty()) return;
  const std::string copy = WorkingCopy(html);
  const int p = LocateTag(copy, identifier);
  if (p == 0) {
    std::size_t form_end = copy.find("</form");
    if (form_end == kNpos) return;
    html.insert(form_end, "<input type=\"hidden\" name=\"" + identifier + "\" " + attribute +
                              "=\"" + value + "\">");
    return;
  }
  std::size_t open = 0, close = 0;
  if (!TagAround(copy, static_cast<std::size_t>(p - 1), open, close)) {
    Warn("Error", "Hit Invalid HTML", PromptIcon::kError);
    return;
  }
  const std::string name = FoldCase(attribute);
  std::size_t at = name.empty() ? kNpos : copy.find(name, open);
  if (at != kNpos && at < close) {
    // An "=" beyond the tag's ">" belongs to other markup: editing there
    // would change the wrong tag.
    std::size_t equals = copy.find('=', at + name.size());
    if (equals == kNpos || equals > close) {
      Warn("Error", "HTML Tag does not have proper = sign", PromptIcon::kError);
      return;
    }
    std::size_t from = equals + 1;
    while (from < copy.size() && IsBlank(copy[from])) ++from;
    std::size_t to = from;  // one past the old value
    if (from < copy.size() && (copy[from] == '"' || copy[from] == '\'')) {
      // A quote that only closes beyond the tag's ">" (the name stood inside
      // another quoted value) would swallow the markup that follows.
      std::size_t closing = copy.find(copy[from], from + 1);
      if (closing == kNpos || closing > close) {
        Warn("Error", "Hit Invalid HTML", PromptIcon::kError);
        return;
      }
      to = closing + 1;
    } else {
      while (to < copy.size() && !IsBlank(copy[to]) && copy[to] != '>') ++to;
    }
    html.replace(from, to - from, "\"" + value + "\"");
  } else {
    html.insert(close, " " + attribute + "=\"" + value + "\"");
  }
}

void SetTagValue(std::string& html, const std::string& identifier, const std::string& value) {
  SetTagAttribute(html, identifier, "value", value);
}

std::size_t RemoveTag(std::string& html, const std::string& identifier) {
  const std::string copy = WorkingCopy(html);
  const int p = LocateTag(copy, identifier);
  if (p == 0) return kNpos;
  std::size_t open = copy.rfind('<', static_cast<std::size_t>(p - 1));
  if (open == kNpos) return kNpos;
  std::size_t close = copy.find('>', open);
  if (close == kNpos) return kNpos;
  html.erase(open, SkipLineBreaks(html, close + 1) - open);
  return open;
}

void RemoveNamedTable(std::string& html, const std::string& marker) {
  std::size_t at = FindIgnoreCase(html, marker);
  if (at == kNpos) return;
  std::size_t open = at == 0 ? kNpos : html.rfind('<', at - 1);
  if (open == kNpos) {
    Warn("Testing", "We didn't find the start of the form");
    return;
  }
  std::size_t table_end = FindIgnoreCase(html, "/table", at);
  if (table_end == kNpos) {
    Warn("Testing", "We didn't find the end of the form");
    return;
  }
  std::size_t close = html.find('>', table_end);
  if (close == kNpos) {
    Warn("Testing", "We didn't find > char after the end of the form");
    return;
  }
  html.erase(open, SkipLineBreaks(html, close + 1) - open);
}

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
  return "<form method=\"POST\" action=\"" + ReadProductValue("nCGIPath") + "\">\n" +
         "<input type=\"hidden\" value=\"" + ReadProductValue("CurrentCompany") +
         "\" name=\"merchantname\">\n" + "<input type=\"hidden\" value=\"" + account_number +
         "\" name=\"merchant\"></form>";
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
    const std::string& previous =
        i == 0 ? std::string() : button.options[static_cast<std::size_t>(i - 1)].group;
    if (option.group != previous) {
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

void WritePurchaseSteps(const PurchaseButton& b, std::string& h) {
  const std::string key = ProtectionKey();
  uint32_t sum = 0;
  auto set = [&](const char* name, const std::string& value) { SetTagValue(h, name, value); };
  auto set_protected = [&](const char* name, std::string value) {
    if (!key.empty()) EncipherField(value, key, sum);
    SetTagValue(h, name, value);
  };

  SetTagAttribute(h, "post", "action", ReadProductValue("nCGIPath"));

  if (b.image_button) {
    set("additem", "Add to Shopping Cart");
    SetTagAttribute(h, "additem", "type", "image");
    SetTagAttribute(h, "additem", "src", b.caption);
    if (b.image_width != 0) SetTagAttribute(h, "additem", "width", std::to_string(b.image_width));
    if (b.image_height != 0)
      SetTagAttribute(h, "additem", "height", std::to_string(b.image_height));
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
    if (FindIgnoreCase(h, "zov_quantity_input") == kNpos) {
      std::size_t button_at = FindIgnoreCase(h, "additem");
      std::size_t open = (button_at == kNpos || button_at == 0) ? kNpos : h.rfind('<', button_at - 1);
      if (open != kNpos) {
        h.insert(open, "<input type=\"text\" name=\"zov_quantity_input\" size=\"4\" value=\"1\"> &nbsp;");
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
  set("merchantname", ReadProductValue("CurrentCompany"));
  set("merchant", CurrentAccountNumber());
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
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((sum >> (8 * i)) & 0xFF);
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

  RemoveNamedTable(h, "personaltable\"");
  if (!b.personal_message.empty()) {
    std::string table = "<table name=\"personaltable\"><tr><td valign=\"top\">" +
                        b.personal_message + "</td>" +
                        "<td><textarea name=\"personalize\" value=\"" + b.personal_message +
                        "\"" + " cols=\"" + std::to_string(b.message_columns) + "\" rows=\"" +
                        std::to_string(b.message_rows) + "\"></textarea>" + "</td></tr></table>";
    std::size_t form_end = FindIgnoreCase(h, "</form>");
    if (form_end != kNpos) h.insert(form_end, table);
  }

  RemoveNamedTable(h, "optiontable\"");
  SweepOptionElements(h);
  if (b.option_count != 0) {
    std::string table = BuildOptionTable(b, key);
    std::size_t form_end = FindIgnoreCase(h, "</form>");
    if (form_end != kNpos) {
      h.insert(form_end, table);
    } else {
      Warn("Testing", "Could not find the end of the form.");
    }
  }
}

}  // namespace

bool WritePurchaseButton(const PurchaseButton& button, std::string& html) {
  if (!ProtectionKeyUsable()) {
    Warn("Security Warning", kStoredKeyUnusableMessage);
    return false;
  }
  try {
    WritePurchaseSteps(button, html);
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
