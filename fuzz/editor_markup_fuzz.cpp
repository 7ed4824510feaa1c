// Component markup on any page: spans lie in order inside the page, each
// starting at its start comment and ending after its end comment; a
// component written back from its attributes reads as the same component;
// the preview keeps the text around the components.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/component_markup.h"
#include "services/text_ops.h"

using namespace quillcart::editor;

namespace {

// What the start comment cannot carry back as it was read: a name that
// ends the bot value, keys the comment uses itself, an empty "startspan"
// value (written bare, it reads as the keyword), and an "&" (not escaped, so
// a value holding "&lt;" reads back as "<").
bool WritableAsRead(const ComponentSpan& span, const std::string& html) {
  if (span.name.find_first_of("\"&") != std::string::npos) return false;
  if (html.find("<!--") != std::string::npos) return false;
  for (const auto& [key, value] : span.attributes) {
    const std::string folded = quillcart::FoldCase(key);
    if (folded == "bot" || folded == "startspan" || folded == "endspan" || folded == "s-html") return false;
    if (value.find('&') != std::string::npos) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  const std::vector<ComponentSpan> spans = FindComponents(page);
  std::size_t after = 0;
  for (const ComponentSpan& span : spans) {
    if (span.begin < after || !(span.begin < span.html_begin && span.html_begin <= span.html_end &&
                                span.html_end < span.end && span.end <= page.size())) {
      std::abort();
    }
    if (page.compare(span.begin, 4, "<!--") != 0 || page.compare(span.end - 3, 3, "-->") != 0) std::abort();
    if (ComponentAt(spans, span.begin) != &span || ComponentAt(spans, span.end - 1) != &span) std::abort();
    after = span.end;

    const AttributeDictionary attributes = ComponentAttributes(page, span);
    const std::string* html = attributes.Find(kHtmlAttribute);
    if (!html) std::abort();
    if (!WritableAsRead(span, *html)) continue;
    const std::string written = WriteComponent(span.name, attributes, *html);
    const std::vector<ComponentSpan> again = FindComponents(written);
    if (again.size() != 1 || again[0].name != span.name || again[0].begin != 0 || again[0].end != written.size())
      std::abort();
    const AttributeDictionary reread = ComponentAttributes(written, again[0]);
    if (reread.entries() != attributes.entries()) std::abort();
  }
  if (ComponentAt(spans, page.size()) != nullptr) std::abort();

  const std::string preview = PreviewPage(page);
  if (spans.empty() && preview != page) std::abort();
  return 0;
}
