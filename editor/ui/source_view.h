#pragma once

// The source view of one page: plain text with line numbers, HTML colouring
// and undo, and the PageBuffer the session works through.

#include <QPlainTextEdit>
#include <QSyntaxHighlighter>

#include "editor/page_buffer.h"

namespace quillcart::editor {

// Colours tags, attribute names, quoted values, entities and comments; the
// comments of a component stand out from plain comments.
class HtmlHighlighter final : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  explicit HtmlHighlighter(QTextDocument* document);

 protected:
  void highlightBlock(const QString& text) override;
};

class SourceView final : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit SourceView(QWidget* parent = nullptr);

  int LineNumberWidth() const;
  void PaintLineNumbers(QPaintEvent* event);

 Q_SIGNALS:
  // A double-click, with the character position it landed on.
  void DoubleClickedAt(int position);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void UpdateMargin();
  void UpdateLineNumbers(const QRect& rect, int dy);

  QWidget* line_numbers_;
};

// The buffer of a page shown in a SourceView. The view is owned by the
// window's tabs; the buffer must not outlive it.
//
// The view knows only one kind of line end, so the buffer keeps the page's:
// CR LF for a page read with CR LF, and for a new or one-line page (pages
// saved by the page editor have CR LF); LF for a page read with LF only.
// Positions count the page's bytes, CR LF as two.
class SourceViewBuffer final : public PageBuffer {
 public:
  explicit SourceViewBuffer(SourceView* view) : view_(view) {}

  std::string Text() const override;
  void Load(const std::string& text) override;
  void InsertAtCursor(const std::string& text) override;
  void Replace(std::size_t begin, std::size_t end, const std::string& text) override;
  std::size_t Cursor() const override;
  void SetCursor(std::size_t position) override;
  bool Modified() const override;
  void SetModified(bool modified) override;

  SourceView* view() const { return view_; }

  // The view's positions and the page's.
  int ToView(std::size_t position) const;
  std::size_t FromView(int position) const;

 private:
  QString ForView(const std::string& text) const;

  SourceView* view_;
  bool crlf_ = true;
};

}  // namespace quillcart::editor
