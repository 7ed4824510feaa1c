/*
 * Case-insensitive substring search over raw bytes. A fold table, built once, maps each byte to
 * its folded form and counts how many bytes fold to each value. FoldedPattern uses those counts to
 * pick an anchor character of the folded pattern that has at most two spellings and is likely to
 * be rare. Find then jumps between anchor hits with memchr and checks the whole pattern at each
 * hit with MatchesAt. Patterns with no such character are scanned byte by byte through the table.
 */
#include "storefront/text_search.h"

#include <array>
#include <cstring>

#include "services/text_ops.h"

namespace quillcart {
namespace {

// fold[b] is b after FoldCase; preimages[f] counts the bytes whose fold is f, so 1 means one
// spelling and 2 means two.
struct FoldTables {
  std::array<unsigned char, 256> fold{};
  std::array<unsigned char, 256> preimages{};  // bytes folding to each value
};

// Built on the first call and shared by every pattern; FoldedPattern's fold_ points into it, so
// the table must outlive every pattern.
const FoldTables& Tables() {
  static const FoldTables tables = [] {
    FoldTables t;
    for (int c = 0; c < 256; ++c) {
      unsigned char f = static_cast<unsigned char>(FoldCase(static_cast<char>(c)));
      t.fold[static_cast<std::size_t>(c)] = f;
      ++t.preimages[f];
    }
    return t;
  }();
  return tables;
}

// How often a (folded) character turns up in a page, roughly: the anchor
// is the pattern's rarest character, so memchr jumps far.
int Frequency(unsigned char c) {
  // Earlier characters count as more common: ' ' scores 100, 'e' 99, 'z' 65. Digits score 70 and
  // anything else 10.
  static const char kCommonFirst[] = " e<>\"t=a/oinsrhldc.umpfgwybv,-k'xjqz";
  const char* at = std::strchr(kCommonFirst, static_cast<char>(c));
  // The c != 0 test is needed because strchr finds the string's terminating null when asked for 0.
  if (c != 0 && at) return 100 - static_cast<int>(at - kCommonFirst);
  return c >= '0' && c <= '9' ? 70 : 10;
}

}  // namespace

unsigned char FoldByte(char c) { return Tables().fold[static_cast<unsigned char>(c)]; }

FoldedPattern::FoldedPattern(const std::string& pattern)
    : folded_(FoldCase(pattern)), fold_(Tables().fold.data()) {
  const FoldTables& t = Tables();
  // The lowest score wins. Characters with more than two spellings are skipped, so when none is
  // left anchor_cases_ stays 0. Example: for "qz" with two spellings each, 'q' scores 66 + 5 = 71
  // and 'z' 65 + 5 = 70, so index 1 anchors. A tie keeps the earlier index.
  int best = 1 << 30;
  for (std::size_t i = 0; i < folded_.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(folded_[i]);
    const int cases = t.preimages[c];
    if (cases > 2) continue;
    const int score = Frequency(c) + (cases - 1) * 5;
    if (score < best) {
      best = score;
      anchor_ = i;
      anchor_cases_ = cases;
    }
  }
  // Looks for a byte other than c that folds to c; it is memchr's second target.
  if (anchor_cases_ == 2) {
    const unsigned char c = static_cast<unsigned char>(folded_[anchor_]);
    for (int b = 0; b < 256; ++b) {
      if (b != c && t.fold[static_cast<std::size_t>(b)] == c) anchor_other_ = static_cast<char>(b);
    }
  }
}

// There is no bounds check: the caller guarantees at + size() <= the data's length.
bool FoldedPattern::MatchesAt(const char* data, std::size_t at) const {
  for (std::size_t k = 0; k < folded_.size(); ++k) {
    if (fold_[static_cast<unsigned char>(data[at + k])] != static_cast<unsigned char>(folded_[k]))
      return false;
  }
  return true;
}

std::size_t FoldedPattern::Find(const char* data, std::size_t n, std::size_t from,
                                std::size_t limit) const {
  const std::size_t m = folded_.size();
  // An empty pattern, a pattern longer than the data, or a start past the last possible start
  // finds nothing. The order of the tests keeps n - m from underflowing.
  if (m == 0 || m > n || from > n - m) return std::string::npos;
  // Example: with n = 10 and m = 3, starts 0 to 7 are possible, so end is 8.
  const std::size_t end = std::min(limit, n - m + 1);  // starts below `end`
  if (from >= end) return std::string::npos;
  if (anchor_cases_ == 1) {
    const char wanted = folded_[anchor_];
    std::size_t i = from;
    while (i < end) {
      // Searches anchor positions from i + anchor_ to end - 1 + anchor_, which stays below n.
      // Subtracting anchor_ turns the hit back into a start.
      const void* hit = std::memchr(data + i + anchor_, wanted, end - i);
      if (!hit) return std::string::npos;
      i = static_cast<std::size_t>(static_cast<const char*>(hit) - data) - anchor_;
      if (MatchesAt(data, i)) return i;
      // Restarts one byte past the failed start, so the next memchr cannot return the same hit.
      ++i;
    }
    return std::string::npos;
  }
  if (anchor_cases_ == 2) {
    // Two spellings: look for the nearer one, chunk by chunk, so that a
    // spelling that never comes does not send memchr to the end each time.
    constexpr std::size_t kChunk = 4096;
    const char one = folded_[anchor_];
    const char two = anchor_other_;
    std::size_t i = from;
    while (i < end) {
      const std::size_t chunk_end = std::min(end, i + kChunk);
      const char* base = data + i + anchor_;
      const void* hit_one = std::memchr(base, one, chunk_end - i);
      // The second spelling is sought only before the first one's hit, so the nearer hit wins. The
      // two memchr calls together cover each byte of the chunk at most twice.
      const std::size_t span =
          hit_one ? static_cast<std::size_t>(static_cast<const char*>(hit_one) - base) : chunk_end - i;
      const void* hit_two = std::memchr(base, two, span);
      const void* hit = hit_two ? hit_two : hit_one;
      if (!hit) {
        // Neither spelling is in this chunk, so the whole chunk is skipped.
        i = chunk_end;
        continue;
      }
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - data) - anchor_;
      if (MatchesAt(data, at)) return at;
      i = at + 1;
    }
    return std::string::npos;
  }
  // Table scan: a cheap first-byte test comes before the full comparison.
  const unsigned char first = static_cast<unsigned char>(folded_[0]);
  for (std::size_t i = from; i < end; ++i) {
    if (fold_[static_cast<unsigned char>(data[i])] == first && MatchesAt(data, i)) return i;
  }
  return std::string::npos;
}

}  // namespace quillcart
