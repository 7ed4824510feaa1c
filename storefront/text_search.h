#pragma once

// Case-insensitive search over raw text, fast on big pages: it jumps with
// memchr to a character of the pattern that has no other letter case, and
// falls back to a table scan for patterns made only of letters.

#include <cstddef>
#include <string>

namespace quillcart {

// A pattern prepared for FindFolded.
class FoldedPattern {
 public:
  explicit FoldedPattern(const std::string& pattern);

  const std::string& text() const { return folded_; }
  std::size_t size() const { return folded_.size(); }

  // The first occurrence starting in [from, limit) of `data` (length `n`);
  // std::string::npos when none. The whole match lies inside `data`.
  std::size_t Find(const char* data, std::size_t n, std::size_t from,
                   std::size_t limit = std::string::npos) const;

  // True when the pattern matches `data` at `at` (at + size() <= n).
  bool MatchesAt(const char* data, std::size_t at) const;

 private:
  std::string folded_;
  const unsigned char* fold_;   // the folding table
  std::size_t anchor_ = 0;      // index of the character memchr looks for
  int anchor_cases_ = 0;        // 1 or 2 spellings of it; 0: scan by table
  char anchor_other_ = 0;       // its other spelling when there are 2
};

// Case-folding of one byte by table (the same folding as FoldCase).
unsigned char FoldByte(char c);

}  // namespace quillcart
