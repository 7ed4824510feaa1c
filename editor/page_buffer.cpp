/*
 * Holds a page as a string with a byte-offset insertion point and a modified flag; every edit
 * leaves the cursor just after the new text and marks the page modified.
 */
#include "editor/page_buffer.h"

#include <algorithm>

namespace quillcart::editor {

void TextPageBuffer::Load(const std::string& text) {
  text_ = text;
  cursor_ = 0;
  modified_ = false;
}

void TextPageBuffer::InsertAtCursor(const std::string& text) {
  text_.insert(cursor_, text);
  cursor_ += text.size();
  modified_ = true;
}

void TextPageBuffer::Replace(std::size_t begin, std::size_t end, const std::string& text) {
  // Out-of-range bounds are clamped: on 20 characters, Replace(10, 3, "x") inserts "x" at 3.
  end = std::min(end, text_.size());
  begin = std::min(begin, end);
  text_.replace(begin, end - begin, text);
  cursor_ = begin + text.size();
  modified_ = true;
}

void TextPageBuffer::SetCursor(std::size_t position) { cursor_ = std::min(position, text_.size()); }

}  // namespace quillcart::editor
