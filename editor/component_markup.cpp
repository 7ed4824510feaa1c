/*
 * Reads and writes paired webbot comments that enclose a component's HTML in a page.
 * ReadWebbotComment splits one "<!--webbot ... -->" into its bot name, its startspan and endspan
 * flags and its other key/value pairs. FindComponents pairs each start comment with the next end
 * comment of the same bot, recording the byte offsets in a ComponentSpan. ComponentAttributes,
 * WriteComponent and PreviewPage all work from those spans. Keys, bot names and entity names are
 * compared without letter case, and AttributeDictionary keeps insertion order, so attributes are
 * written back in the order they were read.
 */
#include "editor/component_markup.h"

#include "services/text_ops.h"

namespace quillcart::editor {
namespace {

bool SameText(const std::string& a, const std::string& b) { return FoldCase(a) == FoldCase(b); }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Only three entities are decoded, in any letter case: "&LT;" becomes '<', while "&amp;" passes
// unchanged.
std::string Unescape(const std::string& text) {
  static const std::pair<const char*, char> kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [entity, c] : kEntities) {
      std::string e(entity);
      // The length check comes first so that substr never reads past the end of the text.
      if (text.size() - i >= e.size() && SameText(text.substr(i, e.size()), e)) {
        out += c;
        i += e.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// The counterpart of Unescape. '&' and single quotes pass unchanged, so Unescape of the result
// gives back the input for text with no entity-like sequences.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// One webbot comment: its words and its end.
struct WebbotComment {
  std::size_t begin = 0;
  std::size_t end = 0;  // just after "-->"
  std::string bot;
  bool startspan = false;
  bool endspan = false;
  std::vector<std::pair<std::string, std::string>> attributes;
};

// Reads the comment that starts at `begin` ("<!--"); false when it is not a
// webbot comment or does not end. Quoted values may hold "-->".
bool ReadWebbotComment(const std::string& page, std::size_t begin, WebbotComment& comment) {
  std::size_t i = begin + 4;
  while (i < page.size() && IsSpace(page[i])) ++i;
  // "webbot" must be followed by a blank, so both "<!--webbotx" and "<!--webbot-->" are rejected.
  if (page.size() - i < 6 || !SameText(page.substr(i, 6), "webbot")) return false;
  i += 6;
  if (i >= page.size() || !IsSpace(page[i])) return false;
  comment = WebbotComment{};
  comment.begin = begin;
  while (i < page.size()) {
    while (i < page.size() && IsSpace(page[i])) ++i;
    if (page.compare(i, 3, "-->") == 0) {
      comment.end = i + 3;
      return true;
    }
    std::size_t key_begin = i;
    while (i < page.size() && !IsSpace(page[i]) && page[i] != '=' && page.compare(i, 3, "-->") != 0) ++i;
    std::string key = page.substr(key_begin, i - key_begin);
    std::string value;
    bool has_value = false;
    std::size_t j = i;
    while (j < page.size() && IsSpace(page[j])) ++j;
    if (j < page.size() && page[j] == '=') {
      has_value = true;
      i = j + 1;
      while (i < page.size() && IsSpace(page[i])) ++i;
      // A quoted value may hold blanks and "-->", and a missing closing quote rejects the whole
      // comment. Only double-quoted values are unescaped; single-quoted values are kept literally.
      if (i < page.size() && (page[i] == '"' || page[i] == '\'')) {
        char quote = page[i];
        std::size_t close = page.find(quote, i + 1);
        if (close == std::string::npos) return false;
        value = page.substr(i + 1, close - i - 1);
        if (quote == '"') value = Unescape(value);
        i = close + 1;
      } else {
        std::size_t value_begin = i;
        while (i < page.size() && !IsSpace(page[i]) && page.compare(i, 3, "-->") != 0) ++i;
        value = page.substr(value_begin, i - value_begin);
      }
    }
    // An empty key comes from an '=' with nothing before it, as in "=x", and rejects the comment.
    if (key.empty()) return false;
    // bot counts only with a value, and startspan or endspan only when bare, so "startspan=1"
    // becomes an ordinary attribute.
    if (SameText(key, "bot") && has_value) comment.bot = value;
    else if (SameText(key, "startspan") && !has_value) comment.startspan = true;
    else if (SameText(key, "endspan") && !has_value) comment.endspan = true;
    else comment.attributes.emplace_back(key, value);
  }
  // Reached when the page ends before "-->".
  return false;
}

}  // namespace

const std::string* AttributeDictionary::Find(const std::string& key) const {
  for (const auto& entry : entries_)
    if (SameText(entry.first, key)) return &entry.second;
  return nullptr;
}

// On a case-insensitive match, the existing entry keeps its spelling and position, and only its
// value changes.
void AttributeDictionary::Set(const std::string& key, const std::string& value) {
  for (auto& entry : entries_) {
    if (SameText(entry.first, key)) {
      entry.second = value;
      return;
    }
  }
  entries_.emplace_back(key, value);
}

// Spans never nest, because the scan resumes after the matching end. Trace: start A, start B, end
// A, end B gives one span A whose HTML holds B's start; B's end is then skipped as a non-start.
std::vector<ComponentSpan> FindComponents(const std::string& page) {
  std::vector<ComponentSpan> spans;
  std::size_t pos = 0;
  while ((pos = page.find("<!--", pos)) != std::string::npos) {
    WebbotComment start;
    if (!ReadWebbotComment(page, pos, start) || !start.startspan || start.bot.empty()) {
      pos += 4;
      continue;
    }
    // The first end comment of the same name closes it.
    std::size_t search = start.end;
    bool closed = false;
    while ((search = page.find("<!--", search)) != std::string::npos) {
      WebbotComment end;
      if (ReadWebbotComment(page, search, end) && end.endspan && SameText(end.bot, start.bot)) {
        ComponentSpan span;
        span.name = start.bot;
        span.begin = start.begin;
        span.html_begin = start.end;
        span.html_end = end.begin;
        span.end = end.end;
        span.attributes = std::move(start.attributes);
        spans.push_back(std::move(span));
        pos = end.end;
        closed = true;
        break;
      }
      search += 4;
    }
    // An unmatched start is skipped, and its words are not scanned again.
    if (!closed) pos = start.end;
  }
  return spans;
}

// Returns the first span containing `position`, counting begin as inside and end as outside.
const ComponentSpan* ComponentAt(const std::vector<ComponentSpan>& spans, std::size_t position) {
  for (const ComponentSpan& span : spans)
    if (position >= span.begin && position < span.end) return &span;
  return nullptr;
}

AttributeDictionary ComponentAttributes(const std::string& page, const ComponentSpan& span) {
  AttributeDictionary attributes;
  for (const auto& [key, value] : span.attributes) attributes.Set(key, value);
  // Set last, so a comment attribute named like kHtmlAttribute is replaced by the enclosed HTML.
  attributes.Set(kHtmlAttribute, page.substr(span.html_begin, span.html_end - span.html_begin));
  return attributes;
}

// Trace: name "zovpur", entries b-x="1" and flag with an empty value, and html "<a>" give
// "<!--webbot bot="zovpur" startspan b-x="1" flag --><a><!--webbot bot="zovpur" endspan -->". The
// name itself is written unescaped.
std::string WriteComponent(const std::string& name, const AttributeDictionary& attributes,
                           const std::string& html) {
  std::string start = "<!--webbot bot=\"" + name + "\" startspan";
  for (const auto& [key, value] : attributes.entries()) {
    if (SameText(key, kHtmlAttribute)) continue;
    start += " " + key;
    if (!value.empty()) start += "=\"" + Escape(value) + "\"";
  }
  return start + " -->" + html + "<!--webbot bot=\"" + name + "\" endspan -->";
}

// Each span is replaced by its non-empty preview attribute, or else by its bold bracketed name.
// For example, "x" + span "a" + "z" becomes "x<b>[a]</b>z".
std::string PreviewPage(const std::string& page) {
  std::string out;
  std::size_t pos = 0;
  for (const ComponentSpan& span : FindComponents(page)) {
    out.append(page, pos, span.begin - pos);
    AttributeDictionary attributes = ComponentAttributes(page, span);
    const std::string* preview = attributes.Find(kPreviewAttribute);
    out += preview && !preview->empty() ? *preview : "<b>[" + span.name + "]</b>";
    pos = span.end;
  }
  out.append(page, pos, std::string::npos);
  return out;
}

}  // namespace quillcart::editor
