#include "sandbox/shop/checkout.h"

#include <algorithm>
#include <cctype>

namespace quillcart::sandbox {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Replaces every stretch from `open` through `close` (matched without regard
// to case) by `with`.
std::string ReplaceSpans(const std::string& page, const std::string& open, const std::string& close,
                         const std::string& with) {
  const std::string lower = Lower(page);
  std::string out;
  std::size_t from = 0;
  while (true) {
    const std::size_t start = lower.find(open, from);
    if (start == std::string::npos) break;
    const std::size_t end = lower.find(close, start + open.size());
    if (end == std::string::npos) break;
    out.append(page, from, start - from);
    out += with;
    from = end + close.size();
  }
  out.append(page, from, std::string::npos);
  return out;
}

}  // namespace

std::string FillShippingPlaceholders(const std::string& page, const std::string& prompt_html,
                                     const std::string& control_html) {
  std::string out = ReplaceSpans(page, "<zovshiptext>", "</zovshiptext>", prompt_html);
  out = ReplaceSpans(out, "<zovshipdata>", "</zovshipdata>", control_html);
  out = ReplaceSpans(out, "<!--webbot bot='zovshiptext' startspan", "<!--webbot bot='zovshiptext' endspan -->",
                     prompt_html);
  return ReplaceSpans(out, "<!--webbot bot='zovshipcontrol' startspan",
                      "<!--webbot bot='zovshipcontrol' endspan -->", control_html);
}

std::vector<std::string> MissingRequiredFields(const Fields& form) {
  std::vector<std::string> missing;
  for (const auto& [name, value] : form) {
    if (name.size() < 2 || name.back() != '*') continue;
    const bool blank = std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isspace(c); });
    if (blank || value == "Please Select...") missing.push_back(name.substr(0, name.size() - 1));
  }
  return missing;
}

bool HoldsCardOrAccountNumber(const std::string& name) {
  const std::string bare = !name.empty() && name.back() == '*' ? name.substr(0, name.size() - 1) : name;
  return bare == "cardnumber" || bare == "ACCTNO";
}

std::string MaskNumber(const std::string& number) {
  std::string digits;
  for (char c : number) {
    if (c >= '0' && c <= '9') digits += c;
  }
  if (digits.size() <= 4) return std::string(digits.size(), '*');
  return std::string(digits.size() - 4, '*') + digits.substr(digits.size() - 4);
}

}  // namespace quillcart::sandbox
