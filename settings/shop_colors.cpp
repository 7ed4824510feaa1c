/*
 * Turns the 28 shopping cart colour values to and from their comma-separated stored text, names
 * each value for the merchant, derives the preview's colours and posts the text to the
 * administration endpoint. kElements ties each dialog element to the two value indices for its
 * text and background colours; ShopColorName, StyleSettingsCaption and PreviewColorsFor all read
 * it. Parsing runs SplitFields, then Trim and ReadColor on each field through ParseShopColor,
 * whose range check lets -1 through as "not set". ParseShopColors takes all the values or none,
 * while LoadShopColors resets bad values one by one and lists them in a note.
 */
#include "settings/shop_colors.h"

#include <string_view>
#include <vector>

#include "services/http_client.h"
#include "services/store.h"
#include "services/text_ops.h"
#include "settings/admin_post.h"

namespace quillcart {
namespace {

// Each entry gives a caption and the value indices of its text and background colours, and its
// position is the element number, so PreviewColorsFor's parts[1] to parts[11] line up with entries
// 1 to 11. Values 2 and 3, the link colours, belong to no entry, and the last entry (26, 27) has
// no caption.
const std::array<StyleElement, kStyleElementCount> kElements{{
    {"Main Page", 0, 1},
    {"Title Bar", 4, 5},
    {"Column Headings", 6, 7},
    {"Sub Total", 8, 9},
    {"Taxes", 10, 11},
    {"Shipping", 12, 13},
    {"Handling", 14, 15},
    {"Insurance", 16, 17},
    {"Discount", 18, 19},
    {"Total", 20, 21},
    {"Submission Area", 22, 23},
    {"Footer", 24, 25},
    {"", 26, 27},
}};

// The colour names a stored text may hold, as the platform's colour
// constants name them; system colours are left out, being out of range.
struct NamedColor {
  const char* name;
  std::int32_t value;
};
// Values are in the same 0x00BBGGRR order as the stored colours, so "clRed" is 0x0000FF; some
// names share a value, as clGray and clDkGray do.
constexpr NamedColor kNamedColors[] = {
    {"clBlack", 0x000000},   {"clMaroon", 0x000080},     {"clGreen", 0x008000},   {"clOlive", 0x008080},
    {"clNavy", 0x800000},    {"clPurple", 0x800080},     {"clTeal", 0x808000},    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},  {"clRed", 0x0000FF},        {"clLime", 0x00FF00},    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},    {"clWhite", 0xFFFFFF},
    {"clLtGray", 0xC0C0C0},  {"clDkGray", 0x808080},     {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF},      {"clMedGray", 0xA4A0A0},
};

// The cast to unsigned char keeps Windows-1252 letters above 0x7F from reading as negative and
// being trimmed; only spaces and control bytes are removed.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// Returns -1 for a character that is no digit of `base`: in base 10, 'a' gives 10, which is not
// below 10, so it is refused.
int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

// A field read as a colour; false when it is no number and no colour name.
// Values far outside the colour range are capped, so they stay out of it.
bool ReadColor(std::string_view field, long long& value) {
  // Names are matched case-insensitively against the whole field, before any sign is looked at.
  for (const NamedColor& named : kNamedColors) {
    if (FoldCase(std::string(field)) == FoldCase(named.name)) {
      value = named.value;
      return true;
    }
  }
  bool negative = false;
  if (!field.empty() && (field.front() == '-' || field.front() == '+')) {
    negative = field.front() == '-';
    field.remove_prefix(1);
  }
  // "$FF" and "0xFF" both read as 255; the sign comes before the prefix, so "-$1" gives -1.
  int base = 10;
  if (!field.empty() && field.front() == '$') {
    base = 16;
    field.remove_prefix(1);
  } else if (field.size() > 1 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X')) {
    base = 16;
    field.remove_prefix(2);
  }
  if (field.empty()) return false;
  long long v = 0;
  for (char c : field) {
    int digit = DigitValue(c, base);
    if (digit < 0) return false;
    // Once v reaches 2^40, further digits are still checked but no longer added, so a long number
    // stays far above 0xFFFFFF and is refused as out of range instead of overflowing.
    if (v < (1LL << 40)) v = v * base + digit;
  }
  value = negative ? -v : v;
  return true;
}

// The comma-separated fields of a colour text (one for a text without commas).
std::vector<std::string_view> SplitFields(std::string_view rest) {
  std::vector<std::string_view> fields;
  for (;;) {
    std::size_t comma = rest.find(',');
    // "1,,2" gives three fields with an empty middle one, and "" gives a single empty field, so an
    // empty text counts as one value.
    fields.push_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) return fields;
    rest.remove_prefix(comma + 1);
  }
}

}  // namespace

ShopColors UnsetShopColors() {
  ShopColors colors;
  colors.fill(kColorNotSet);
  return colors;
}

std::string ShopColorsText(const ShopColors& colors) {
  std::string text;
  for (int i = 0; i < kShopColorCount; ++i) {
    if (i > 0) text += ',';
    text += std::to_string(colors[i]);
  }
  return text;
}

bool ParseShopColors(const std::string& text, ShopColors& colors, std::string& problem) {
  const std::vector<std::string_view> fields = SplitFields(text);
  // The count is checked before any field is read, so "1,2" is reported as 2 values, not 28, with
  // no reason given for its fields.
  if (fields.size() != kShopColorCount) {
    problem = "it holds " + std::to_string(fields.size()) + " values, not " + std::to_string(kShopColorCount);
    return false;
  }
  // Values go into a local copy and reach `colors` only after all 28 pass, which keeps `colors`
  // untouched on failure.
  ShopColors read{};
  for (int i = 0; i < kShopColorCount; ++i) {
    if (!ParseShopColor(std::string(fields[i]), read[i], problem)) {
      problem = "value " + std::to_string(i + 1) + " " + problem;
      return false;
    }
  }
  colors = read;
  return true;
}

bool ParseShopColor(const std::string& text, std::int32_t& color, std::string& problem) {
  const std::string_view field = Trim(text);
  long long value = 0;
  if (!ReadColor(field, value)) {
    problem = "\"" + std::string(field) + "\" is not a colour";
    return false;
  }
  // -1 passes as "not set"; every other negative value, such as -2, and anything above 0xFFFFFF is
  // refused.
  if (value != kColorNotSet && (value < 0 || value > kLargestColor)) {
    problem = "\"" + std::string(field) + "\" is out of range";
    return false;
  }
  color = static_cast<std::int32_t>(value);
  return true;
}

ShopColors LoadShopColors(std::string& note) {
  note.clear();
  ShopColors colors = UnsetShopColors();
  const std::string stored = ReadAccountValue(kShopColorsValueName);
  if (stored.empty()) return colors;
  const std::vector<std::string_view> fields = SplitFields(stored);
  std::string lines;
  // One bad value costs only itself: the others keep the merchant's choice.
  for (int i = 0; i < kShopColorCount; ++i) {
    // The default reason covers the places past the end of a short text: with 27 fields, value 27
    // gets "Color 28 (background): is missing".
    std::string problem = "is missing";
    if (static_cast<std::size_t>(i) < fields.size() && ParseShopColor(std::string(fields[i]), colors[i], problem))
      continue;
    colors[i] = kColorNotSet;
    lines += "\n" + ShopColorName(i) + ": " + problem;
  }
  // With 30 fields the note ends with "2 values after the last one are left out"; those extra
  // fields are never parsed.
  if (fields.size() > kShopColorCount)
    lines += "\n" + std::to_string(fields.size() - kShopColorCount) + " values after the last one are left out";
  if (!lines.empty())
    note = "Some of your stored shopping cart colors could not be read; these were reset to the default:" + lines;
  return colors;
}

std::string ShopColorName(int value) {
  // The link values 2 and 3 are checked first because no element entry names them.
  if (value == kLinkValue) return "Main Page link";
  if (value == kVisitedLinkValue) return "Main Page visited link";
  for (const StyleElement& e : kElements) {
    if (e.text_value != value && e.background_value != value) continue;
    const std::string part = e.text_value == value ? "text" : "background";
    // The last entry has no caption, so its values are named by number: value 26 gives "Color 27
    // (text)".
    if (e.caption[0] == '\0') return "Color " + std::to_string(value + 1) + " (" + part + ")";
    return std::string(e.caption) + " " + part;
  }
  return "Color " + std::to_string(value + 1);
}

const std::array<StyleElement, kStyleElementCount>& StyleElements() { return kElements; }

std::string StyleSettingsCaption(int element) {
  const char* caption = element >= 0 && element < kStyleElementCount ? kElements[element].caption : "";
  return std::string(caption) + " Settings:";
}

PreviewColors PreviewColorsFor(const ShopColors& c) {
  // An unset value (-1) shows the design colour passed in; a set value is shown as it is.
  auto pick = [&c](int value, std::uint32_t design) {
    return c[value] == kColorNotSet ? design : static_cast<std::uint32_t>(c[value]);
  };
  PreviewColors preview;
  PartColors& page = preview.parts[kMainPageElement];
  page = {pick(0, kBlack), pick(1, kWhite)};
  preview.link = pick(kLinkValue, kBlue);
  preview.parts[1] = {pick(4, kYellow), pick(5, kNavy)};
  preview.parts[2] = {pick(6, kWhite), pick(7, kBlue)};
  // The summary lines: an unset background shows the page's.
  for (int element = 3; element <= 9; ++element) {
    const StyleElement& e = kElements[element];
    preview.parts[element] = {pick(e.text_value, kBlack), pick(e.background_value, page.background)};
  }
  preview.parts[10] = {pick(22, kBlack), pick(23, kNoteGrey)};
  preview.parts[11] = {pick(24, kYellow), pick(25, kNavy)};
  return preview;
}

std::uint32_t VisitedLinkColor(const ShopColors& colors) {
  return colors[kVisitedLinkValue] == kColorNotSet ? kPurple : static_cast<std::uint32_t>(colors[kVisitedLinkValue]);
}

std::string ColorsUploadBody(const std::string& account, const std::string& password,
                             const std::string& colors_text) {
  // Only the colour text is URL-encoded here; the account and password part is whatever
  // AdminCredentials builds.
  return AdminCredentials(account, password) + "zovaction=uploadcolors&" + "colors=" + UrlEncode(colors_text);
}

bool UploadShopColors(const std::string& colors_text, WindowHandle owner, long* status, std::string* message) {
  std::string answer;
  AdminPostReport report;
  const std::string body = ColorsUploadBody(CurrentAccountNumber(), AdminPassword(), colors_text);
  // A post that goes through still counts as a failure unless the answer holds the changed marker;
  // `message` is filled only on failure, and only when a pointer is given.
  if (PostAdminRequest(body, owner, answer, nullptr, status, &report) &&
      answer.find(kChangedAnswerMarker) != std::string::npos) {
    return true;
  }
  if (message) *message = AdminPostMessage(kColorsNotChangedMessage, report, answer);
  return false;
}

}  // namespace quillcart
