/*
 * Reads a merchant's checkout page and the form a shopper posts from it. On the page side it fills
 * shipping placeholders, strips a designer note and turns the markup into labelled fields. It does
 * so by walking table rows, taking captions from each row's first cell and marking a field
 * required when its name ends in '*'. On the form side it copies billing values into shipping
 * fields when shipsame is "yes", then reports required fields left blank. Tags are searched in a
 * lowercased copy while text is cut from the original, so case is ignored only when matching.
 */
#include "sandbox/shop/checkout.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace quillcart::sandbox {
namespace {

// Lowercases byte by byte, keeping the length, so positions found in the copy hold in the
// original.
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
    // An open marker with no close after it ends the search, and the rest of the page is copied as
    // it stands.
    if (end == std::string::npos) break;
    // Matching ignores case: "<ZovShipText>Ship:</zovshiptext>" is replaced whole by `with`.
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
  // Both the tag form and the webbot comment form are filled, with the prompt and the control each
  // placed in both.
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
    // Only names ending in '*' with something before it are required; a lone "*" is skipped.
    if (name.size() < 2 || name.back() != '*') continue;
    const bool blank = std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isspace(c); });
    // Blank means only white space, empty included, or the "Please Select..." prompt; the name is
    // reported without its star, so "billzip*" as "billzip".
    if (blank || value == "Please Select...") missing.push_back(name.substr(0, name.size() - 1));
  }
  return missing;
}

bool HoldsCardOrAccountNumber(const std::string& name) {
  const std::string bare = !name.empty() && name.back() == '*' ? name.substr(0, name.size() - 1) : name;
  // The required form "cardnumber*" counts the same as "cardnumber".
  return bare == "cardnumber" || bare == "ACCTNO";
}

std::string MaskNumber(const std::string& number) {
  std::string digits;
  for (char c : number) {
    if (c >= '0' && c <= '9') digits += c;
  }
  // Only digits count: "4111-1111-1111-1234" has 16, giving twelve '*' and "1234"; four digits or
  // fewer are all hidden, so "123" becomes "***".
  if (digits.size() <= 4) return std::string(digits.size(), '*');
  return std::string(digits.size() - 4, '*') + digits.substr(digits.size() - 4);
}

}  // namespace quillcart::sandbox

namespace quillcart::sandbox {
namespace {

std::string Collapse(std::string_view html) {
  // The visible words of a piece of markup: tags dropped, runs of white
  // space (and &nbsp;) as one space, trimmed.
  std::string text;
  bool in_tag = false;
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    if (in_tag) {
      in_tag = c != '>';
      continue;
    }
    if (c == '<') {
      in_tag = true;
      // Each tag becomes a space, so the words on either side stay apart: "<b>Gift</b>wrap" reads
      // "Gift wrap".
      text += ' ';
    } else if (html.substr(i, 6) == "&nbsp;") {
      text += ' ';
      i += 5;
    } else {
      text += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    }
  }
  std::string out;
  for (char c : text) {
    // Leading spaces and runs of spaces are dropped here.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string Bare(const std::string& name) {
  // A lone "*" is kept, not emptied.
  return name.size() > 1 && name.back() == '*' ? name.substr(0, name.size() - 1) : name;
}

std::string WithoutColon(std::string text) {
  while (!text.empty() && (text.back() == ':' || text.back() == ' ')) text.pop_back();
  return text;
}

// The value of attribute `name` in a tag, or the empty text.
std::string Attribute(const std::string& tag, const std::string& name) {
  const std::string lower = Lower(tag);
  std::size_t at = 0;
  while ((at = lower.find(name, at)) != std::string::npos) {
    // The name must follow white space, so "name" inside "username" is passed over and the search
    // goes on.
    const bool starts = at > 0 && std::isspace(static_cast<unsigned char>(lower[at - 1]));
    std::size_t i = at + name.size();
    while (i < lower.size() && lower[i] == ' ') ++i;
    if (starts && i < lower.size() && lower[i] == '=') {
      ++i;
      while (i < lower.size() && lower[i] == ' ') ++i;
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        // A quote left open takes the rest of the page, as browsers read it.
        const std::size_t end = tag.find(tag[i], i + 1);
        return end == std::string::npos ? std::string() : tag.substr(i + 1, end - i - 1);
      }
      // An unquoted value runs up to a space or '>': type=text gives "text".
      std::size_t end = i;
      while (end < tag.size() && tag[end] != ' ' && tag[end] != '>') ++end;
      return tag.substr(i, end - i);
    }
    at = i;
  }
  return {};
}

struct Control {
  std::string name;
  std::string after;  // the words right after it (a check box's caption)
};

// The shopper's controls in a piece of markup, in order.
std::vector<Control> Controls(const std::string& html) {
  std::vector<Control> controls;
  const std::string lower = Lower(html);
  std::size_t at = 0;
  while ((at = lower.find('<', at)) != std::string::npos) {
    const std::size_t end = lower.find('>', at);
    if (end == std::string::npos) break;
    const std::string tag = html.substr(at, end - at + 1);
    // The tag's word runs to the first space or '>', so "<input" and "<INPUT" both give "input".
    const std::string word = lower.substr(at + 1, lower.find_first_of(" >", at + 1) - at - 1);
    at = end + 1;
    if (word != "input" && word != "select" && word != "textarea") continue;
    const std::string type = Lower(Attribute(tag, "type"));
    // Controls the shopper does not fill in are left out, as are controls without a name.
    if (type == "hidden" || type == "submit" || type == "button" || type == "image" || type == "reset") continue;
    const std::string name = Attribute(tag, "name");
    if (name.empty()) continue;
    const std::size_t next = html.find('<', at);
    // `after` holds the collapsed words from the end of this tag up to the next tag.
    controls.push_back({name, Collapse(html.substr(at, next == std::string::npos ? next : next - at))});
  }
  return controls;
}

std::vector<std::string> SplitLabel(const std::string& text, std::size_t count) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    std::string part = text.substr(start, comma == std::string::npos ? comma : comma - start);
    while (!part.empty() && part.front() == ' ') part.erase(0, 1);
    parts.push_back(WithoutColon(part));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // When the parts differ in number from the controls, every control gets the whole caption. Over
  // three controls "City, State, Zip:" gives "City", "State" and "Zip"; over two it gives "City,
  // State, Zip" twice.
  if (parts.size() != count) parts.assign(count, WithoutColon(text));
  return parts;
}

bool IsBlank(const std::string& value) {
  // Empty text counts as blank.
  return std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isspace(c); }) ||
         value == "Please Select...";
}

}  // namespace

std::string WithoutDesignerNote(const std::string& page) {
  const std::string start = "<em>Remember that you can't add photos";
  const std::size_t at = page.find(start);
  if (at == std::string::npos) return page;
  std::size_t end = page.find("</em>", at);
  if (end == std::string::npos) return page;
  end += 5;
  // The note is cut from its start through "</em>" and one newline after it; with no closing tag
  // the page is returned unchanged.
  if (end < page.size() && page[end] == '\n') ++end;
  return page.substr(0, at) + page.substr(end);
}

std::vector<CheckoutField> CheckoutFields(const std::string& page) {
  std::vector<CheckoutField> fields;
  // Parallel to fields: the heading each field sits under, used only to tell apart fields with
  // equal labels.
  std::vector<std::string> sections;
  const std::string lower = Lower(page);
  std::size_t at = 0, outside = 0;
  std::string section;  // the heading row above
  auto add_outside = [&](std::size_t until) {
    for (const Control& control : Controls(page.substr(outside, until - outside))) {
      fields.push_back({control.name, Bare(control.name), false});
      sections.emplace_back();
    }
  };
  while ((at = lower.find("<tr", at)) != std::string::npos) {
    const std::size_t end = lower.find("</tr>", at);
    if (end == std::string::npos) break;
    // Controls between rows come in page order, labelled by their bare names and under no section.
    add_outside(at);
    const std::string row = page.substr(at, end - at);
    const std::string row_lower = lower.substr(at, end - at);
    at = outside = end + 5;
    const std::size_t first_cell = row_lower.find("<td");
    if (first_cell == std::string::npos) continue;
    const std::size_t open_end = row_lower.find('>', first_cell);
    const std::size_t close = row_lower.find("</td>", first_cell);
    if (open_end == std::string::npos || close == std::string::npos) continue;
    const std::string first_html = row.substr(open_end + 1, close - open_end - 1);
    // A control in the first cell has no caption before it: it is called by
    // its own words.
    const std::string caption = Controls(first_html).empty() ? Collapse(first_html) : std::string();
    const std::vector<Control> controls = Controls(row);
    // A row holding bgcolor="#ffff00" is a heading: its caption becomes the section for the rows
    // below. Its own controls are named by the words after them and belong to no section.
    const bool heading = row_lower.find("bgcolor=\"#ffff00\"") != std::string::npos;
    if (heading) section = WithoutColon(caption);
    const std::vector<std::string> labels = SplitLabel(caption, controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
      // A row's controls take the caption's parts in order; an empty part falls back to the words
      // after the control, then to its bare name.
      std::string label = heading || labels[i].empty() ? WithoutColon(controls[i].after) : labels[i];
      if (label.empty()) label = Bare(controls[i].name);
      fields.push_back({controls[i].name, label, false});
      sections.push_back(heading ? std::string() : section);
    }
  }
  add_outside(page.size());
  std::vector<std::size_t> same(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    same[i] = static_cast<std::size_t>(std::count_if(
        fields.begin(), fields.end(), [&](const CheckoutField& other) { return other.label == fields[i].label; }));
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    CheckoutField& field = fields[i];
    field.required = field.name.size() > 1 && field.name.back() == '*';
    // Only labels shared by several fields get their section added. Two "Name" fields under
    // "Billing" and "Shipping" headings become "Name (Billing)" and "Name (Shipping)".
    if (same[i] > 1 && !sections[i].empty()) field.label += " (" + sections[i] + ")";
  }
  return fields;
}

Fields WithShippingAsBilling(const Fields& form) {
  // Any value but "yes" leaves the form as posted.
  if (FieldValue(form, "shipsame") != "yes") return form;
  static const char* const kPairs[][2] = {
      {"shipname", "billname"},   {"shipcompany", "billcompany"}, {"shipadd1", "billadd1"},
      {"shipadd2", "billadd2"},   {"shipcity", "billcity"},       {"shipstate", "billstate"},
      {"shipzip", "billzip"},     {"shipcountry", "billcountry"}, {"shipphone1", "billphone1"},
      {"shipfax", "billfax"}};
  // The billing value is looked up under its plain name first, then under its starred name.
  auto bill_value = [&form](const std::string& bill, bool& found) {
    std::string value = FieldValue(form, bill, &found);
    if (!found) value = FieldValue(form, bill + "*", &found);
    return value;
  };
  Fields out;
  std::vector<bool> copied(std::size(kPairs), false);
  for (const auto& [name, value] : form) {
    const std::string bare = !name.empty() && name.back() == '*' ? name.substr(0, name.size() - 1) : name;
    std::size_t pair = 0;
    while (pair < std::size(kPairs) && bare != kPairs[pair][0]) ++pair;
    bool found = false;
    const std::string bill = pair < std::size(kPairs) ? bill_value(kPairs[pair][1], found) : std::string();
    // Each shipping field keeps its posted name, star included, and takes the billing value only
    // when one was posted; other fields pass through in order.
    out.emplace_back(name, found ? bill : value);
    if (pair < std::size(kPairs)) copied[pair] = true;
  }
  // A shipping field the page sent nothing for (its required form, say, is
  // named by the page only) still gets its value.
  for (std::size_t pair = 0; pair < std::size(kPairs); ++pair) {
    bool found = false;
    const std::string bill = bill_value(kPairs[pair][1], found);
    // Appended under the plain shipping name, after all posted fields.
    if (!copied[pair] && found) out.emplace_back(kPairs[pair][0], bill);
  }
  return out;
}

std::vector<std::string> MissingRequiredFields(const std::vector<CheckoutField>& page, const Fields& form) {
  std::vector<std::string> missing;
  // Checking the copied form means a shopper who ticks shipsame is not asked for required shipping
  // fields.
  const Fields as_billing = WithShippingAsBilling(form);
  auto value_of = [&as_billing](const std::string& name, bool& present) {
    std::string value = FieldValue(as_billing, name, &present);
    // A required name like "shipzip*" also finds a value posted as plain "shipzip".
    if (!present && name.back() == '*') value = FieldValue(as_billing, name.substr(0, name.size() - 1), &present);
    return value;
  };
  for (const CheckoutField& field : page) {
    if (!field.required) continue;
    bool present = false;
    const std::string value = value_of(field.name, present);
    // Reported by the page's label, not the field's name.
    if (!present || IsBlank(value)) missing.push_back(field.label);
  }
  for (const auto& posted : as_billing) {
    const std::string& name = posted.first;
    // A starred field posted blank that the page does not list is still reported, by its bare
    // name.
    if (name.size() < 2 || name.back() != '*' || !IsBlank(posted.second)) continue;
    if (std::none_of(page.begin(), page.end(), [&](const CheckoutField& field) { return field.name == name; })) {
      missing.push_back(name.substr(0, name.size() - 1));
    }
  }
  return missing;
}

}  // namespace quillcart::sandbox
