/*
 * Scans a text once, character by character, into a reused array of tag records, then derives for
 * every tag its enclosing tag and the range of tags it encloses. Load must run first: every query
 * reads only records up to last_ and the inside_end_ table that Load fills. A matched end tag is
 * folded into the tag it closes rather than kept, so that tag's end spans the whole element. The
 * free functions strip characters, replace text ignoring case, and look up a form field's
 * attribute through a fresh scanner.
 */
#include "storefront/html_scanner.h"

#include <string_view>
#include <unordered_map>

#include "services/text_ops.h"
#include "storefront/text_search.h"

namespace quillcart {
namespace {


// Compares byte by byte after FoldCase, so the lengths must match exactly; two empty views are
// equal.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// Puts a reused record back to its empty state, so nothing from an earlier Load or from a folded
// end tag carries over; parent is worked out only after the scan.
void ResetRecord(TagRecord& tag, int index) {
  tag.index = index;
  tag.parent = -1;
  tag.start = -1;
  tag.end = -1;
  tag.state = kTagNormal;
  tag.name.clear();
  tag.attributes.clear();
}

}  // namespace

int oxmHTML::Load(const std::string& text) {
  source_ = text;
  last_ = -1;
  inside_end_.clear();

  // Scan state; it is not reset between tags.
  bool in_tag = false;
  // The open quote character, or 0. While set, spaces, '<', '=' and the other quote are ordinary
  // characters of the token.
  char quote = 0;
  std::string token;
  // Set when the token has ended, after whitespace or a closing quote; the next ordinary character
  // first files that token, then starts a new one.
  bool token_done = false;
  // Set by '=' after a name: the next finished token becomes that attribute's value.
  bool value_expected = false;
  // Overwritten by each odd thing met, so the last one wins.
  int result = kScanClean;
  // Index of the record being filled; -1 before the first '<'.
  int current = -1;
  // The attribute name an "=" set at the position of the attribute count; it
  // becomes an attribute only when its value is stored.
  std::string pending_name;
  // Latest kept tag of each (case-folded) name, for matching end tags.
  std::unordered_map<std::string, std::vector<int>> by_name;

  // Only called while current >= 0, that is, once a tag has begun.
  auto tag = [&]() -> TagRecord& { return tags_[static_cast<std::size_t>(current)]; };
  auto store_value = [&](std::string&& value) {
    tag().attributes.push_back({std::move(pending_name), std::move(value)});
    pending_name.clear();
  };
  auto remember = [&](int index) {
    by_name[FoldCase(tags_[static_cast<std::size_t>(index)].name)].push_back(index);
  };

  const std::size_t length = text.size();
  // p + 1 < length leaves the last character unscanned; a text of one character or none yields no
  // tags.
  for (std::size_t p = 0; p + 1 < length; ++p) {
    const char ch = text[p];
    // Positions are 1-based: the first character has position 1.
    const int position = static_cast<int>(p) + 1;
    bool ordinary = false;

    if (ch == ' ' || ch == '\t' || ch == '\n') {
      if (!in_tag) continue;
      if (quote) {
        ordinary = true;
      } else if (!token.empty()) {
        token_done = true;
      }
    } else if (ch == '"' || ch == '\'') {
      if (!in_tag) continue;
      if (!quote) {
        quote = ch;
      } else if (quote == ch) {
        quote = 0;
        token_done = true;
      } else {
        ordinary = true;
      }
    } else if (ch == '<') {
      if (quote) {
        ordinary = true;
      } else if (in_tag) {
        tag().state = kTagStrayOpen;
        result = kScanOddMarkup;
      } else {
        // The records are full: stop where the next tag would begin.
        if (current + 1 >= kMaxTags) break;
        ++current;
        // tags_ grows only when a Load reaches more tags than any earlier one; otherwise a record
        // is reused.
        if (static_cast<std::size_t>(current) >= tags_.size()) tags_.emplace_back();
        ResetRecord(tag(), current);
        tag().start = position;
        pending_name.clear();
        in_tag = true;
      }
    } else if (ch == '=') {
      if (!in_tag) continue;
      if (quote) {
        ordinary = true;
      } else {
        if (!token.empty()) {
          pending_name = token;
          value_expected = true;
        } else {
          // An '=' with nothing pending before it, such as a second '=' in a row, marks the tag,
          // and the '=' itself is dropped.
          tag().state = kTagNamelessEquals;
          result = kScanOddMarkup;
        }
        token.clear();
      }
    } else if (ch == '>') {
      // A '>' that follows a quote, with only spaces or tabs between them, closes any open quote
      // first, so that '>' is taken as the end of the tag.
      std::size_t b = p;
      while (b > 0 && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
      if (b > 0 && (text[b - 1] == '"' || text[b - 1] == '\'')) {
        quote = 0;
        token_done = true;
      }
      if (quote) {
        ordinary = true;
      } else if (!in_tag) {
        result = kScanOddMarkup;
      } else {
        TagRecord& t = tag();
        if (!token.empty()) {
          // Room is judged on the tag's attribute count; past kMaxAttributes the final token is
          // dropped.
          const bool room = static_cast<int>(t.attributes.size()) < kMaxAttributes;
          if (value_expected) {
            if (room) store_value(std::move(token));
            value_expected = false;
          } else if (t.name.empty()) {
            t.name = token;
          } else if (room) {
            t.attributes.push_back({token, std::string()});
          }
          token.clear();
        }
        t.end = position;
        in_tag = false;
        bool kept = true;
        // An end tag is matched only against the latest kept tag with the same case-folded name,
        // using at most 500 characters after '/'. When that tag is already closed or there is
        // none, the end tag keeps its record with state kTagUnmatchedEnd.
        if (!t.name.empty() && t.name[0] == '/') {
          std::string wanted = FoldCase(t.name.substr(1, 500));
          auto found = by_name.find(wanted);
          int match = (found == by_name.end() || found->second.empty()) ? -1 : found->second.back();
          if (match < 0 || tags_[static_cast<std::size_t>(match)].state == kTagClosed) {
            t.state = kTagUnmatchedEnd;
            result = kScanUnmatchedEnd;
          } else {
            tags_[static_cast<std::size_t>(match)].state = kTagClosed;
            tags_[static_cast<std::size_t>(match)].end = position;
            // A matched end tag leaves no record: its slot is reset and reused by the next tag,
            // and the opened tag's end becomes this '>'. Example: for "<b>x</b> ", tag 0 gets
            // start 1 and end 8, and TagCount is 1.
            ResetRecord(t, current);
            --current;
            kept = false;
          }
        }
        if (kept) remember(current);
      }
    } else {
      ordinary = true;
    }

    // Ordinary characters outside a tag are text and are ignored.
    if (ordinary && in_tag) {
      TagRecord& t = tag();
      // Files the finished token: as the tag name when there is none yet, or as a value when '='
      // preceded it.
      if (token_done) {
        if (value_expected && static_cast<int>(t.attributes.size()) < kMaxAttributes) {
          store_value(std::move(token));
        } else if (t.name.empty()) {
          t.name = token;
        }
        // An attribute without a value in the middle of a tag is dropped.
        value_expected = false;
        token.clear();
      }
      token.push_back(ch);
      token_done = false;
    }
  }
  // A tag that the text ends inside still counts and keeps end -1.
  last_ = current;

  // Parents: the nearest earlier tag whose end lies beyond this one's end
  // (starts grow with the index). A stack of candidates keeps it linear.
  std::vector<int> stack;
  for (int j = 0; j <= last_; ++j) {
    TagRecord& t = tags_[static_cast<std::size_t>(j)];
    // A popped tag ends no later than t, so any later tag it could enclose is also enclosed by t,
    // which is nearer. Example: ends 100, 90, 13 for tags 0, 1, 2 give parents -1, 0, 1.
    while (!stack.empty() && tags_[static_cast<std::size_t>(stack.back())].end <= t.end) {
      stack.pop_back();
    }
    t.parent = (j == 0 || stack.empty()) ? -1 : stack.back();
    stack.push_back(j);
  }
  // The tags inside tag a are exactly those after it up to the first tag
  // whose end is not before a's end.
  inside_end_.assign(static_cast<std::size_t>(last_ + 1), last_ + 1);
  stack.clear();
  for (int j = 0; j <= last_; ++j) {
    const int end = tags_[static_cast<std::size_t>(j)].end;
    while (!stack.empty() && tags_[static_cast<std::size_t>(stack.back())].end <= end) {
      // Ends on the stack fall from bottom to top, so j closes exactly the run of tags whose end
      // is not beyond its own. Example: ends 100, 90, 13, 40 with last_ 3 give inside_end_ 4, 4,
      // 3, 4.
      inside_end_[static_cast<std::size_t>(stack.back())] = j;
      stack.pop_back();
    }
    stack.push_back(j);
  }
  return result;
}

const TagRecord* oxmHTML::Tag(int i) const {
  // Records past last_ may still hold tags from an earlier, longer Load; this bound keeps them
  // out.
  if (i < 0 || i > last_) return nullptr;
  return &tags_[static_cast<std::size_t>(i)];
}

std::string oxmHTML::TagName(int i) const {
  const TagRecord* t = Tag(i);
  return t ? t->name : std::string();
}

std::string oxmHTML::AttributeValue(int i, const std::string& name) const {
  const TagRecord* t = Tag(i);
  if (!t) return std::string();
  for (const TagAttribute& a : t->attributes) {
    // The first match wins, so a repeated attribute yields its first value; an attribute without a
    // value gives the empty text, just as a missing one does.
    if (SameIgnoringCase(a.name, name)) return a.value;
  }
  return std::string();
}

int oxmHTML::FindTag(const std::string& name) const {
  for (int i = 0; i <= last_; ++i) {
    // End tag names keep their '/', so a name such as "/div" can only find an unmatched end tag.
    if (SameIgnoringCase(tags_[static_cast<std::size_t>(i)].name, name)) return i;
  }
  return -1;
}

int oxmHTML::FirstChild(int p) const {
  // p of -1 finds top-level tags from index 0, and p below -1 finds nothing. Children always come
  // after their parent, so the search starts at p + 1.
  for (int j = p < -1 ? 0 : p + 1; j <= last_; ++j) {
    if (tags_[static_cast<std::size_t>(j)].parent == p) return j;
  }
  return -1;
}

int oxmHTML::NextDescendant(int a, int k) const {
  if (a < 0 || a > last_ || k >= last_) return -1;
  // The candidate is the tag after the later of a and k; it lies inside a only while it is below
  // inside_end_[a]. Example: with inside_end_[1] = 4 and last_ 3, calls with k = -1, 2 and 3
  // return 2, 3 and -1.
  int j = k > a ? k + 1 : a + 1;
  return j < inside_end_[static_cast<std::size_t>(a)] ? j : -1;
}

std::string StripCharacters(const std::string& text, const std::string& set) {
  // One flag per byte value; casting to unsigned char keeps bytes above 127 within the table.
  bool drop[256] = {};
  for (char c : set) drop[static_cast<unsigned char>(c)] = true;
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (!drop[static_cast<unsigned char>(c)]) out.push_back(c);
  }
  return out;
}

std::string ReplaceAllIgnoreCase(const std::string& text, const std::string& old_text,
                                 const std::string& new_text) {
  // An empty pattern would match everywhere, so the text is returned unchanged.
  if (old_text.empty()) return text;
  const FoldedPattern pattern(old_text);
  std::size_t hit = pattern.Find(text.data(), text.size(), 0);
  if (hit == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  while (hit != std::string::npos) {
    // new_text goes only into out, and the search resumes in the source past the matched text, so
    // a replacement is never matched again.
    out.append(text, from, hit - from);
    out.append(new_text);
    from = hit + pattern.size();
    hit = pattern.Find(text.data(), text.size(), from);
  }
  out.append(text, from, std::string::npos);
  return out;
}

bool FindFieldAttribute(const std::string& html, const std::string& field_name,
                        const std::string& attribute_name, std::string& value) {
  value.clear();
  oxmHTML scanner;
  // The space is needed because Load leaves the last character unscanned; without it, a '>' ending
  // the html would be lost.
  scanner.Load(html + " ");
  for (int i = 0; i < scanner.TagCount(); ++i) {
    // Digits are stripped before comparing, so name="qty2" matches field "qty". A tag without a
    // name attribute gives the empty text, which matches only an empty field_name.
    std::string name = StripCharacters(scanner.AttributeValue(i, "name"), "0123456789");
    if (SameIgnoringCase(name, field_name)) {
      value = scanner.AttributeValue(i, attribute_name);
      return true;
    }
  }
  return false;
}

}  // namespace quillcart
