/*
 * Finds the dollar amount a page's visible text shows nearest to a button's form. The search looks
 * only between the neighbouring forms. VisibleText turns each stretch of page into plain text, and
 * Amounts finds the "$" figures in it. NearbyPagePrice then takes the last figure before the form
 * or the first one after it, whichever is closer.
 */
#include "storefront/page_price.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace quillcart {
namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The `word` argument must be lower case, because only the page's characters are lowered before
// the compare.
bool StartsWithAt(const std::string& text, std::size_t at, const char* word) {
  for (std::size_t i = 0; word[i]; ++i)
    if (at + i >= text.size() || Lower(text[at + i]) != word[i]) return false;
  return true;
}

// The visible characters of page[begin, end) in order, tags and comments
// left out; a tag counts as one blank so words either side stay apart.
std::string VisibleText(const std::string& page, std::size_t begin, std::size_t end) {
  std::string text;
  for (std::size_t i = begin; i < end;) {
    if (StartsWithAt(page, i, "<!--")) {
      const std::size_t close = page.find("-->", i + 4);
      // An unclosed comment or tag consumes the rest of the range.
      i = close == std::string::npos ? end : close + 3;
      text += ' ';
    } else if (page[i] == '<') {
      const std::size_t close = page.find('>', i + 1);
      i = close == std::string::npos ? end : close + 1;
      text += ' ';
    } else {
      text += page[i++];
    }
  }
  return text;
}

struct Mention {
  std::size_t at;  // in the visible text
  PagePrice price;
};

// Every "$" amount of a visible text: "$8.50", "$ 12", "$1,299.00".
std::vector<Mention> Amounts(const std::string& text) {
  std::vector<Mention> found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '$') continue;
    std::size_t j = i + 1;
    while (j < text.size() && text[j] == ' ') ++j;
    std::string digits;
    std::size_t k = j;
    // A '.' counts only when a digit follows it, so in "$5. Buy" the amount stops at "5". Commas
    // are skipped, so "$1,299.00" reads as 1299.00.
    while (k < text.size() && (std::isdigit(static_cast<unsigned char>(text[k])) || text[k] == ',' ||
                               (text[k] == '.' && k + 1 < text.size() &&
                                std::isdigit(static_cast<unsigned char>(text[k + 1]))))) {
      if (text[k] != ',') digits += text[k];
      ++k;
    }
    // Amounts such as "$.50" or "$ ," are rejected because the digits must begin with a digit.
    if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits[0]))) continue;
    double value = 0;
    // If the parse fails, std::from_chars leaves `value` at 0.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    found.push_back({i, {text.substr(i, k - i), value}});
    // The scan resumes at the last character of the amount, so the loop's increment lands just
    // past it.
    i = k - 1;
  }
  return found;
}

}  // namespace

std::size_t FormEnd(const std::string& page, std::size_t form_begin) {
  for (std::size_t i = form_begin; i < page.size(); ++i) {
    if (page[i] == '<' && StartsWithAt(page, i, "</form")) {
      const std::size_t close = page.find('>', i);
      return close == std::string::npos ? page.size() : close + 1;
    }
  }
  return page.size();
}

std::optional<PagePrice> NearbyPagePrice(const std::string& page, std::size_t form_begin, std::size_t form_end) {
  // Before the form: back to the end of the form before it, if any.
  std::size_t before_begin = 0;
  // The check looks at page[i − 1], so the backward scan covers positions form_begin − 1 down to
  // 0.
  for (std::size_t i = form_begin; i > 0; --i) {
    if (page[i - 1] == '<' && StartsWithAt(page, i - 1, "</form")) {
      before_begin = FormEnd(page, i - 1);
      break;
    }
  }
  // After the form: up to the next form.
  std::size_t after_end = page.size();
  for (std::size_t i = form_end; i < page.size(); ++i) {
    if (page[i] == '<' && StartsWithAt(page, i, "<form")) {
      after_end = i;
      break;
    }
  }
  std::string before = VisibleText(page, before_begin, form_begin);
  // The text before the form keeps its last kNearbyTextLength characters, the ones nearest the
  // form. The text after keeps its first kNearbyTextLength characters.
  if (before.size() > kNearbyTextLength) before.erase(0, before.size() - kNearbyTextLength);
  std::string after = VisibleText(page, form_end, after_end);
  if (after.size() > kNearbyTextLength) after.resize(kNearbyTextLength);

  std::optional<Mention> best_before, best_after;
  const std::vector<Mention> earlier = Amounts(before);
  if (!earlier.empty()) best_before = earlier.back();
  const std::vector<Mention> later = Amounts(after);
  if (!later.empty()) best_after = later.front();
  if (!best_before && !best_after) return std::nullopt;
  if (!best_after) return best_before->price;
  if (!best_before) return best_after->price;
  const std::size_t distance_before = before.size() - best_before->at;
  // Distances are measured from the form's edge. Example: `before` is 100 long and has an amount
  // at 90, a distance of 10; an amount after the form at index 10 is not closer, so ties go to the
  // earlier amount.
  return best_after->at < distance_before ? best_after->price : best_before->price;
}

}  // namespace quillcart
