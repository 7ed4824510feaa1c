#pragma once

// The text of one open page as the editor's logic sees it. The window backs
// it with its source view; the logic and its tests use TextPageBuffer. Texts
// are Windows-1252 bytes; positions count characters (one byte each).

#include <cstddef>
#include <string>

namespace quillcart::editor {

class PageBuffer {
 public:
  virtual ~PageBuffer() = default;

  virtual std::string Text() const = 0;
  // Replaces the whole text (a page being loaded): the cursor goes to the
  // start, the page counts as unchanged and there is nothing to undo.
  virtual void Load(const std::string& text) = 0;
  // Inserts at the insertion point, which ends up after the inserted text.
  virtual void InsertAtCursor(const std::string& text) = 0;
  // Replaces the characters [begin, end) as one undoable step.
  virtual void Replace(std::size_t begin, std::size_t end, const std::string& text) = 0;
  virtual std::size_t Cursor() const = 0;
  virtual void SetCursor(std::size_t position) = 0;
  // True when the text differs from what was last loaded or saved.
  virtual bool Modified() const = 0;
  virtual void SetModified(bool modified) = 0;
};

// A buffer in memory: a string and an insertion point.
class TextPageBuffer final : public PageBuffer {
 public:
  std::string Text() const override { return text_; }
  void Load(const std::string& text) override;
  void InsertAtCursor(const std::string& text) override;
  void Replace(std::size_t begin, std::size_t end, const std::string& text) override;
  std::size_t Cursor() const override { return cursor_; }
  void SetCursor(std::size_t position) override;
  bool Modified() const override { return modified_; }
  void SetModified(bool modified) override { modified_ = modified; }

 private:
  std::string text_;
  std::size_t cursor_ = 0;
  bool modified_ = false;
};

}  // namespace quillcart::editor
