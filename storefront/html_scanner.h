#pragma once

// oxmHTML: the lenient tag scanner the button readers and the field lookups
// use. It keeps a flat list of the tags of one text in document order, each
// with its name and attributes, matches end tags to the tags they close and
// works out the tag that encloses each tag. Text between tags is ignored.
// It never refuses input; odd markup only sets a tag's state and the result
// code of Load.
//
// Positions are 1-based character positions in the source, indices are
// 0-based. Name comparisons ignore letter case.

#include <string>
#include <vector>

namespace quillcart {

inline constexpr int kMaxTags = 5000;
inline constexpr int kMaxAttributes = 20;

// Tag states.
inline constexpr int kTagNormal = 0;
inline constexpr int kTagClosed = 2000;          // closed by a matching end tag
inline constexpr int kTagStrayOpen = -1500;      // a "<" stood inside it
inline constexpr int kTagNamelessEquals = -1501; // an "=" had no attribute name
inline constexpr int kTagUnmatchedEnd = -1502;   // an end tag that closed nothing

// Result codes of Load.
inline constexpr int kScanClean = 0;
inline constexpr int kScanOddMarkup = 1;   // "<" in a tag, nameless "=", stray ">"
inline constexpr int kScanUnmatchedEnd = 3;

struct TagAttribute {
  std::string name;   // as written
  std::string value;  // without its quotes; empty for an attribute without value
};

struct TagRecord {
  int index = 0;
  int parent = -1;  // nearest enclosing tag, -1 for none
  int start = -1;   // position of its "<"
  int end = -1;     // position of its ">" or of the ">" of the end tag closing it
  int state = kTagNormal;
  std::string name;  // as written; end tags begin with "/", comments with "!--"
  std::vector<TagAttribute> attributes;  // at most kMaxAttributes, in order
};

class oxmHTML {
 public:
  oxmHTML() = default;

  // Forgets the previous text, stores `text` and scans it. Returns the code
  // of the last odd thing met (kScanClean when none). The last character of
  // the text is not scanned: callers append one space. A text with more than
  // kMaxTags tags keeps its first kMaxTags; the scan stops where the next tag
  // would begin. Never fails.
  int Load(const std::string& text);

  // The number of tags kept.
  int TagCount() const { return last_ + 1; }

  // The name of tag i; the empty text when i is out of range.
  std::string TagName(int i) const;

  // The value of the first attribute of tag i named `name`; the empty text
  // when there is none or i is out of range.
  std::string AttributeValue(int i, const std::string& name) const;

  // The index of the first tag named `name`, or -1.
  int FindTag(const std::string& name) const;

  // The first tag after p whose parent is p, or -1.
  int FirstChild(int p) const;

  // The first tag after k that lies inside tag a at any depth, or -1 (also
  // when a is out of range).
  int NextDescendant(int a, int k) const;

  // The record of tag i, or null when i is out of range. Owned by the
  // scanner; valid until the next Load.
  const TagRecord* Tag(int i) const;

  const std::string& source() const { return source_; }

 private:
  std::string source_;
  // Records grow with the text scanned, never beyond kMaxTags; Load reuses
  // them.
  std::vector<TagRecord> tags_;
  // For each tag, the index just past the tags it encloses.
  std::vector<int> inside_end_;
  int last_ = -1;
};

// The text without every character that occurs in `set`, in order.
std::string StripCharacters(const std::string& text, const std::string& set);

// The text with every occurrence of `old_text`, found left to right without
// regard to letter case and without overlapping, replaced by `new_text`. An
// empty `old_text` changes nothing.
std::string ReplaceAllIgnoreCase(const std::string& text, const std::string& old_text,
                                 const std::string& new_text);

// Looks for the first tag whose "name" attribute, without its digits, equals
// `field_name` (letter case ignored). True when found, its attribute
// `attribute_name` (empty when it has none) then in `value`; false with
// `value` empty otherwise. Comments are not blanked.
bool FindFieldAttribute(const std::string& html, const std::string& field_name,
                        const std::string& attribute_name, std::string& value);

}  // namespace quillcart
