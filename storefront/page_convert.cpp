/*
 * Converts store-button pages between the two editors' wrapper forms and rewrites the legacy
 * service addresses, refusing pages longer than a given limit. Each public entry copies its text
 * into a GapText, runs the internal passes on it and copies the result back. The gap buffer makes
 * the many small deletions and insertions of one pass cost roughly the distance between edits.
 * Candidates and AfterErase keep the quoted-tag search from rescanning text it has already passed.
 * ConvertPage strips every old wrapper, wraps the forms for the target editor, rewrites addresses,
 * and changes `page` only when all of this fits.
 */
#include "storefront/page_convert.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <cstring>
#include <vector>

#include "services/endpoints.h"
#include "services/library_state.h"
#include "services/prompts.h"
#include "services/text_ops.h"
#include "storefront/html_scanner.h"
#include "storefront/text_search.h"

namespace quillcart {
namespace {

constexpr std::size_t kNpos = std::string::npos;

inline unsigned char Fold(char c) { return FoldByte(c); }

// A page being edited: the text with a movable gap, so that the many small
// insertions and deletions of one conversion, which move forward through
// the page, cost the distance between them rather than the page's length.
class GapText {
 public:
  // The text fills the front of the buffer and the gap sits at its end, kInitialGap bytes wide;
  // gap_start_ ≤ gap_end_ ≤ buffer_.size() always holds.
  explicit GapText(const std::string& text) : buffer_(text) {
    gap_start_ = buffer_.size();
    buffer_.resize(buffer_.size() + kInitialGap);
    gap_end_ = buffer_.size();
  }

  std::size_t size() const { return buffer_.size() - (gap_end_ - gap_start_); }

  char at(std::size_t i) const {
    // Logical position i maps past the gap once it reaches gap_start_. With gap [5, 9), at(5)
    // reads buffer_[9].
    return i < gap_start_ ? buffer_[i] : buffer_[i + (gap_end_ - gap_start_)];
  }

  std::string ToString() const {
    std::string out;
    out.reserve(size());
    out.append(buffer_, 0, gap_start_);
    out.append(buffer_, gap_end_, kNpos);
    return out;
  }

  void Insert(std::size_t at_pos, const std::string& text) {
    MoveGap(at_pos);
    // Grow only runs when the gap is narrower than the text, so the memcpy below never writes past
    // gap_end_.
    if (gap_end_ - gap_start_ < text.size()) Grow(text.size());
    std::memcpy(&buffer_[gap_start_], text.data(), text.size());
    gap_start_ += text.size();
  }

  // Deletes [from, to).
  void Erase(std::size_t from, std::size_t to) {
    MoveGap(from);
    // The erased bytes now sit right after gap_start_, so widening the gap over them deletes them
    // without moving anything.
    gap_end_ += to - from;
  }

  // The first occurrence of `pattern` starting in [from, limit); kNpos
  // when there is none.
  std::size_t Find(const FoldedPattern& pattern, std::size_t from, std::size_t limit = kNpos) const {
    const std::size_t n = size();
    const std::size_t m = pattern.size();
    if (m == 0 || m > n) return kNpos;
    // `end` bounds the starts a full match could still fit after, and the caller's `limit` can
    // only narrow it.
    const std::size_t end = std::min(limit, n - m + 1);
    if (from >= end) return kNpos;
    // Wholly before the gap.
    if (from + m <= gap_start_) {
      // Only starts whose whole match ends before the gap, from ≤ gap_start_ − m, go to the
      // contiguous search over the first gap_start_ bytes.
      const std::size_t before_end = std::min(end, gap_start_ - m + 1);
      std::size_t hit = pattern.Find(buffer_.data(), gap_start_, from, before_end);
      if (hit != kNpos) return hit;
      from = before_end;
    }
    // Straddling the gap.
    for (; from < end && from < gap_start_; ++from) {
      if (MatchesAt(pattern.text(), from)) return from;
    }
    if (from >= end) return kNpos;
    // After the gap the text is contiguous.
    const char* base = buffer_.data() + (gap_end_ - gap_start_);
    return pattern.Find(base, n, from, end);
  }

  // The last occurrence of `c` before position `before`; kNpos when none.
  std::size_t ReverseFindChar(char c, std::size_t before) const {
    std::size_t i = std::min(before, size());
    while (i > 0) {
      --i;
      if (at(i) == c) return i;
    }
    return kNpos;
  }

  std::size_t FindChar(char c, std::size_t from) const {
    const std::size_t n = size();
    for (std::size_t i = from; i < n; ++i) {
      if (at(i) == c) return i;
    }
    return kNpos;
  }

  bool MatchesAt(const std::string& folded, std::size_t i) const {
    if (i + folded.size() > size()) return false;
    for (std::size_t k = 0; k < folded.size(); ++k) {
      if (Fold(at(i + k)) != static_cast<unsigned char>(folded[k])) return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t kInitialGap = 4096;

  void MoveGap(std::size_t to) {
    if (to < gap_start_) {
      const std::size_t count = gap_start_ - to;
      // When moving left, the count bytes just before the old gap start go to the top of the gap,
      // so the gap width stays the same.
      std::memmove(&buffer_[gap_end_ - count], &buffer_[to], count);
      gap_start_ = to;
      gap_end_ -= count;
    } else if (to > gap_start_) {
      const std::size_t count = to - gap_start_;
      std::memmove(&buffer_[gap_start_], &buffer_[gap_end_], count);
      gap_start_ = to;
      gap_end_ += count;
    }
  }

  void Grow(std::size_t needed) {
    const std::size_t tail = buffer_.size() - gap_end_;
    // The gap grows by at least half the buffer plus kInitialGap, so repeated inserts make few
    // reallocations. Only the text after the gap is moved up.
    const std::size_t extra = std::max(needed, buffer_.size() / 2 + kInitialGap);
    buffer_.resize(buffer_.size() + extra);
    std::memmove(&buffer_[gap_end_ + extra], &buffer_[gap_end_], tail);
    gap_end_ += extra;
  }

  std::string buffer_;
  std::size_t gap_start_ = 0;
  std::size_t gap_end_ = 0;
};

// Starts of occurrences that may still exist lie in [lo, hi).
struct Candidates {
  std::size_t lo = 0;
  std::size_t hi = 0;
  bool empty() const { return lo >= hi; }
};

// Where occurrences of a pattern of `length` may start after [from, to) was
// deleted: the old candidates, shifted, and those joined across the cut.
Candidates AfterErase(Candidates c, std::size_t from, std::size_t to, std::size_t length) {
  // Example with a pattern of length 8 and an erase of [10, 20): the cut is 10, and a match across
  // the join can start at 3 through 10, so joined is [3, 11).
  const std::size_t cut = to - from;
  const std::size_t joined_lo = from + 1 >= length ? from + 1 - length : 0;
  const std::size_t joined_hi = from + 1;
  if (c.empty()) return {joined_lo, joined_hi};
  // Positions before the cut keep their place, positions after it move left by the cut, and
  // positions inside it collapse onto `from`.
  auto shift = [&](std::size_t p) { return p < from ? p : (p >= to ? p - cut : from); };
  return {std::min(shift(c.lo), joined_lo), std::max(shift(c.hi), joined_hi)};
}

void RemoveQuotedTagsIn(GapText& text, const std::string& name) {
  const std::string folded = FoldCase(name);
  const FoldedPattern patterns[2] = {FoldedPattern("\"" + folded + "\""),
                                     FoldedPattern("'" + folded + "'")};
  // Both patterns have the same length, the name plus two quote characters, so one length serves
  // both candidate ranges.
  const std::size_t length = patterns[0].size();
  Candidates candidates[2] = {{0, text.size()}, {0, text.size()}};
  for (;;) {
    std::size_t quote = kNpos;
    // The double-quoted pattern is tried first and the single-quoted one only after it runs dry.
    // Its range is then emptied, so the search never returns to it.
    for (int k = 0; k < 2 && quote == kNpos; ++k) {
      if (candidates[k].empty()) continue;
      quote = text.Find(patterns[k], candidates[k].lo, candidates[k].hi);
      if (quote == kNpos) {
        candidates[k] = Candidates();
      } else {
        // The scan resumes at the hit rather than past it. The tag around the hit is removed next,
        // and AfterErase then shifts the range.
        candidates[k].lo = quote;
      }
    }
    if (quote == kNpos) return;
    const std::size_t open = text.ReverseFindChar('<', quote);
    if (open == kNpos) return;
    const std::size_t close = text.FindChar('>', open);
    if (close == kNpos) return;
    std::size_t end = close + 1;
    while (end < text.size() && (text.at(end) == '\r' || text.at(end) == '\n')) ++end;
    text.Erase(open, end);
    for (Candidates& c : candidates) c = AfterErase(c, open, end, length);
  }
}

bool IsTagNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':';
}

// `tag` ("<form" or "</form") stands at x as a whole tag name: "<formal>"
// and the letters of "Uniform" or "information" are not the form.
bool TagNameAt(const GapText& text, const std::string& tag, std::size_t x) {
  if (!text.MatchesAt(tag, x)) return false;
  const std::size_t after = x + tag.size();
  // "<formal" fails here because the 'a' that follows is a tag-name character. A tag name at the
  // very end of the text counts as a match.
  return after >= text.size() || !IsTagNameChar(text.at(after));
}

// 0-based: the form around the first `key` at or after `start`, from the
// "<form" start tag before the key to the ">" of the "</form" end tag after
// it; [from, to).
bool FindEnclosingFormIn(const GapText& text, const FoldedPattern& key, std::size_t start,
                         std::size_t& from, std::size_t& to) {
  static const std::string kStart = "<form";
  static const std::string kEnd = "</form";
  static const FoldedPattern kEndPattern(kEnd);
  if (start >= text.size()) return false;
  const std::size_t m = text.Find(key, start);
  if (m == kNpos) return false;
  std::size_t open = kNpos;
  // The backward scan runs from the key to position 0 and stops at the nearest whole "<form" tag
  // name.
  for (std::size_t x = m; x-- > 0;) {
    if (TagNameAt(text, kStart, x)) {
      open = x;
      break;
    }
  }
  if (open == kNpos) return false;
  std::size_t end = text.Find(kEndPattern, m);
  while (end != kNpos && !TagNameAt(text, kEnd, end)) end = text.Find(kEndPattern, end + 1);
  if (end == kNpos) return false;
  const std::size_t close = text.FindChar('>', end);
  if (close == kNpos) return false;
  from = open;
  to = close + 1;
  return true;
}

struct ButtonKind {
  const char* key;
  const char* component;
  const char* picture;
};

constexpr ButtonKind kKinds[] = {
    {"additem", "zovpur", "zovpurchase.gif"},
    {"getorders", "zovgetorder", "zovgetorders.gif"},
    {"openshopcart", "zovshop", "zovshopcart.gif"},
};

void WrapButtonsIn(GapText& text, const std::string (&opening)[3], const std::string (&closing)[3]) {
  for (int k = 0; k < 3; ++k) {
    const FoldedPattern key(kKinds[k].key);
    std::size_t pos = 0;
    std::size_t from = 0, to = 0;
    while (FindEnclosingFormIn(text, key, pos, from, to)) {
      // Inserting the opening wrapper at `from` pushes the form's end right by its length, so `to`
      // is moved to match before the closing wrapper goes in.
      text.Insert(from, opening[k]);
      to += opening[k].size();
      text.Insert(to, closing[k]);
      // The next search starts after the closing wrapper, so a form is never wrapped twice within
      // one pass. Each kind gets its own pass over the whole page.
      pos = to + closing[k].size();
    }
  }
}

}  // namespace

void RemoveQuotedTags(std::string& text, const std::string& name) {
  if (name.empty()) return;
  GapText gap(text);
  RemoveQuotedTagsIn(gap, name);
  text = gap.ToString();
}

void StripButtonMarkers(std::string& text) {
  for (const char* marker : {"<zovpur>", "</zovpur>", "<zovshop>", "</zovshop>", "<zovgetorder>",
                             "</zovgetorder>"}) {
    // Bare markers go first, then the quoted-tag passes. Each pass gets a fresh GapText built from
    // the page as it stands.
    text = ReplaceAllIgnoreCase(text, marker, "");
  }
  GapText gap(text);
  for (const char* name : {"zovpur", "zovshop", "zovgetorder"}) RemoveQuotedTagsIn(gap, name);
  text = gap.ToString();
}

bool FindEnclosingForm(const std::string& text, const std::string& key, int start,
                       int& form_start, int& form_end) {
  if (key.empty()) return false;
  // The caller's 1-based start becomes 0-based here, and anything below 1 is treated as 1. A form
  // spanning indexes [0, 11) is reported as form_start 1 and form_end 12.
  if (start < 1) start = 1;
  GapText gap(text);
  std::size_t from = 0, to = 0;
  if (!FindEnclosingFormIn(gap, FoldedPattern(key), static_cast<std::size_t>(start - 1), from, to)) {
    return false;
  }
  form_start = static_cast<int>(from) + 1;
  form_end = static_cast<int>(to) + 1;
  return true;
}

std::string FrontPageStartComment(const std::string& component, const std::string& picture_folder) {
  const char* picture = "";
  // The loop does not stop at the first match, so the last matching kind's picture is used. A
  // component that matches no kind gets an empty picture name.
  for (const ButtonKind& kind : kKinds) {
    if (component == kind.component) picture = kind.picture;
  }
  return "<!--webbot bot=\"" + component +
         "\" startspan PREVIEW=\"&lt;img border=0 src=&quot;" + picture_folder + picture +
         "&quot;&gt;\" clientside -->";
}

std::string FrontPageEndComment(const std::string& component) {
  return "<!--webbot bot=\"" + component + "\" endspan -->";
}

void WrapButtonsForFrontPage(std::string& text, const std::string& picture_folder) {
  std::string opening[3], closing[3];
  for (int k = 0; k < 3; ++k) {
    opening[k] = FrontPageStartComment(kKinds[k].component, picture_folder);
    closing[k] = FrontPageEndComment(kKinds[k].component);
  }
  GapText gap(text);
  WrapButtonsIn(gap, opening, closing);
  text = gap.ToString();
}

void WrapButtonsForDreamweaver(std::string& text) {
  std::string opening[3], closing[3];
  for (int k = 0; k < 3; ++k) {
    opening[k] = std::string("<") + kKinds[k].component + ">";
    closing[k] = std::string("</") + kKinds[k].component + ">";
  }
  GapText gap(text);
  WrapButtonsIn(gap, opening, closing);
  text = gap.ToString();
}

void RewriteLegacyEndpoints(std::string& text) {
  text = ReplaceAllIgnoreCase(text, LegacyOrderText(), CurrentOrderText());
  text = ReplaceAllIgnoreCase(text, LegacyAdminText(), CurrentAdminText());
}

void ShowPageTooLong(std::size_t max_length) {
  ShowMessage("Error",
              "This page is longer than " + std::to_string(max_length) +
                  " characters, the most a page may have for conversion.  Nothing was converted or inserted.",
              PromptIcon::kError);
}

ConvertOutcome ConvertPage(std::string& page, const std::string& editor,
                           const std::string& picture_folder, std::size_t max_length) {
  // A page cut to fit would lose its end: refuse it whole.
  if (page.size() > max_length) {
    ShowPageTooLong(max_length);
    return ConvertOutcome::kTooLarge;
  }
  MessageRequest question;
  // One question for either direction, its caption too: merchants converting
  // for FrontPage have always met it under this title.
  question.caption = "Convert to Dreamweaver";
  question.text =
      "This routine will add the new Quillcart tags for Dreamweaver to your existing HTML file.  "
      "Use this routine convert existing ZOV buttons to the new format.  It is recommended that "
      "you back up all your work before making changes.  Do you want to convert this file now?";
  question.buttons = PromptButtons::kYesNo;
  question.icon = PromptIcon::kQuestion;
  question.owner = DialogParentWindow();
  if (Prompts().Message(question) != PromptAnswer::kYes) return ConvertOutcome::kDeclined;

  // All the work is done on a copy, so `page` stays as it was on every path that returns without
  // kConverted.
  std::string converted = page;
  // Every old wrapper is stripped before wrapping, so a page that is already converted does not
  // end up with nested wrappers.
  StripButtonMarkers(converted);
  if (editor == "fp") {
    WrapButtonsForFrontPage(converted, picture_folder);
  } else if (editor == "dw") {
    WrapButtonsForDreamweaver(converted);
  }
  RewriteLegacyEndpoints(converted);
  if (converted.size() > max_length) {
    ShowMessage("Error",
                "The converted page would be longer than " + std::to_string(max_length) +
                    " characters and does not fit.  The page was not changed.",
                PromptIcon::kError);
    return ConvertOutcome::kTooLarge;
  }
  page = std::move(converted);
  return ConvertOutcome::kConverted;
}

}  // namespace quillcart
