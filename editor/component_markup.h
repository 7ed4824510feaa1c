#pragma once

// Components in a page: the HTML between a start comment
//   <!--webbot bot="NAME" startspan KEY="VALUE" KEY -->
// and the end comment <!--webbot bot="NAME" endspan -->. Names, keys and the
// keywords are matched without regard to letter case; values may be double
// quoted (with <, > and " written as &lt;, &gt; and &quot;), single quoted
// (as they are) or bare. A start comment without its end comment is no
// component.

#include <cstddef>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace quillcart::editor {

// A component's attributes: keys matched without regard to letter case, kept
// in the order they came, each key spelled as first written. A value's text
// stays where it is until that key is set again.
class AttributeDictionary {
 public:
  // Null when the key is missing.
  const std::string* Find(const std::string& key) const;
  void Set(const std::string& key, const std::string& value);
  const std::list<std::pair<std::string, std::string>>& entries() const { return entries_; }

 private:
  std::list<std::pair<std::string, std::string>> entries_;
};

// The HTML attribute "S-HTML": a component's HTML between its comments.
inline constexpr const char* kHtmlAttribute = "S-HTML";
inline constexpr const char* kPreviewAttribute = "PREVIEW";

struct ComponentSpan {
  std::string name;         // as written in the page
  std::size_t begin = 0;    // the start comment's "<"
  std::size_t html_begin = 0;
  std::size_t html_end = 0; // the end comment's "<"
  std::size_t end = 0;      // just after the end comment
  // The start comment's attributes (bot and startspan left out).
  std::vector<std::pair<std::string, std::string>> attributes;
};

// Every component in the page, in order. Components do not nest: the text
// between a component's comments is its HTML.
std::vector<ComponentSpan> FindComponents(const std::string& page);

// The component whose markup holds `position`; null when none.
const ComponentSpan* ComponentAt(const std::vector<ComponentSpan>& spans, std::size_t position);

// The attribute dictionary of a component: its start comment's attributes,
// then "S-HTML" holding the HTML between the comments.
AttributeDictionary ComponentAttributes(const std::string& page, const ComponentSpan& span);

// The markup of a component: a start comment naming it with startspan and
// every attribute but "S-HTML" (an empty value as the bare key, any other
// double quoted and escaped), then `html`, then the end comment.
std::string WriteComponent(const std::string& name, const AttributeDictionary& attributes,
                           const std::string& html);

// The page as a browser-like view shows it while editing: each component
// replaced by its preview, or by its name in bold when it has none.
std::string PreviewPage(const std::string& page);

}  // namespace quillcart::editor
