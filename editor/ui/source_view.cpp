/*
 * Implements the page's source view: a plain-text editor with a painted line-number margin, an
 * HTML highlighter that colours each line in passes with comments applied last, and the buffer
 * that converts between the page's bytes and the view's LF-only text. The highlighter carries
 * comment state from line to line through block states. The margin's width follows the block
 * count, and it repaints on the view's update requests. SourceViewBuffer reads and writes the view
 * directly, so every position passing between page and view goes through ToView or FromView.
 */
#include "editor/ui/source_view.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>

#include <algorithm>

#include "services/ui/qt_text.h"

namespace quillcart::editor {
namespace {

// Colouring states carried from one line to the next.
enum BlockState { kInText = 0, kInComment = 1, kInComponentComment = 2 };

// Italic is always set, explicitly off when not asked for; bold is set only when asked for.
QTextCharFormat Format(const QColor& color, bool bold = false, bool italic = false) {
  QTextCharFormat format;
  format.setForeground(color);
  if (bold) format.setFontWeight(QFont::Bold);
  format.setFontItalic(italic);
  return format;
}

// A child strip of the view that takes its width from the view and hands painting back to it, so
// all margin logic stays in SourceView.
class LineNumberArea final : public QWidget {
 public:
  explicit LineNumberArea(SourceView* view) : QWidget(view), view_(view) {}
  QSize sizeHint() const override { return {view_->LineNumberWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { view_->PaintLineNumbers(event); }

 private:
  SourceView* view_;
};

}  // namespace

HtmlHighlighter::HtmlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

// The passes run as entities, tags, attributes and values, then comments. Each later setFormat
// overrides earlier ones on the same characters.
void HtmlHighlighter::highlightBlock(const QString& text) {
  static const QTextCharFormat comment = Format(QColor(0x6a, 0x73, 0x7d), false, true);
  static const QTextCharFormat component = Format(QColor(0xb3, 0x4d, 0x00), true);
  static const QTextCharFormat tag = Format(QColor(0x00, 0x5c, 0xc5), true);
  static const QTextCharFormat attribute = Format(QColor(0x6f, 0x42, 0xc1));
  static const QTextCharFormat value = Format(QColor(0x03, 0x2f, 0x62));
  static const QTextCharFormat entity = Format(QColor(0x22, 0x86, 0x3a));
  static const QRegularExpression tag_re(QStringLiteral("</?[A-Za-z][^\\s>/]*|/?>"));
  static const QRegularExpression attribute_re(QStringLiteral("\\s([A-Za-z_:-][\\w:.-]*)\\s*="));
  static const QRegularExpression value_re(QStringLiteral("\"[^\"]*\"|'[^']*'"));
  static const QRegularExpression entity_re(QStringLiteral("&[#\\w]+;"));
  static const QRegularExpression component_re(QStringLiteral("^<!--\\s*webbot\\b"),
                                               QRegularExpression::CaseInsensitiveOption);

  for (auto it = entity_re.globalMatch(text); it.hasNext();) {
    auto m = it.next();
    setFormat(m.capturedStart(), m.capturedLength(), entity);
  }
  // Tags with their attributes and values, outside comments.
  for (auto it = tag_re.globalMatch(text); it.hasNext();) {
    auto m = it.next();
    setFormat(m.capturedStart(), m.capturedLength(), tag);
  }
  // tag_start is the latest '<', so only the innermost '<' … '>' span is searched, and a tag split
  // across lines is not. For `<a href="x">` at 0, inside is `<a href="x"`, the attribute capture
  // is `href` at 3 and the value `"x"` is at 8.
  int tag_start = -1;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == u'<') tag_start = i;
    if (text[i] == u'>' && tag_start >= 0) {
      const QString inside = text.mid(tag_start, i - tag_start);
      for (auto it = attribute_re.globalMatch(inside); it.hasNext();) {
        auto m = it.next();
        setFormat(tag_start + m.capturedStart(1), m.capturedLength(1), attribute);
      }
      for (auto it = value_re.globalMatch(inside); it.hasNext();) {
        auto m = it.next();
        setFormat(tag_start + m.capturedStart(), m.capturedLength(), value);
      }
      tag_start = -1;
    }
  }
  // Comments last: they win over everything inside them.
  int state = previousBlockState() < 0 ? kInText : previousBlockState();
  int pos = 0;
  // On a line that starts inside a comment, start stays at 0, so the colour runs from the line's
  // start. For `a <!-- b --> c`, start is 2, end is 9, length is 9 + 3 - 2 = 10, and pos moves on
  // to 12.
  while (pos < text.size()) {
    int start = pos;
    if (state == kInText) {
      start = text.indexOf(QStringLiteral("<!--"), pos);
      if (start < 0) break;
      // The ^ is anchored at the found "<!--", so only a comment opening with optional spaces and
      // then the word webbot, in any case, is a component comment.
      state = component_re.match(text.mid(start)).hasMatch() ? kInComponentComment : kInComment;
    }
    int end = text.indexOf(QStringLiteral("-->"), start);
    int length = end < 0 ? text.size() - start : end + 3 - start;
    setFormat(start, length, state == kInComponentComment ? component : comment);
    // An unclosed comment is coloured to the end of the line and its state is kept, so the next
    // line continues the same kind of comment.
    if (end < 0) break;
    state = kInText;
    pos = end + 3;
  }
  // A changed state makes QSyntaxHighlighter highlight the following line again, which spreads
  // comment starts and ends downwards.
  setCurrentBlockState(state);
}

// The highlighter is parented to the document, which owns it. Tab stops are two spaces wide.
// UpdateMargin runs once here, so the margin exists before the first block count change.
SourceView::SourceView(QWidget* parent) : QPlainTextEdit(parent), line_numbers_(new LineNumberArea(this)) {
  setObjectName(QStringLiteral("SourceView"));
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  setFont(font);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 2);
  new HtmlHighlighter(document());
  connect(this, &QPlainTextEdit::blockCountChanged, this, &SourceView::UpdateMargin);
  connect(this, &QPlainTextEdit::updateRequest, this, &SourceView::UpdateLineNumbers);
  UpdateMargin();
}

// Width is 12 pixels of padding plus one '9' per digit, at least three digits: 50 lines get 3
// digits, 1234 lines get 4.
int SourceView::LineNumberWidth() const {
  int digits = QString::number(qMax(1, blockCount())).size();
  return 12 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * qMax(3, digits);
}

void SourceView::UpdateMargin() { setViewportMargins(LineNumberWidth(), 0, 0, 0); }

// A non-zero dy is a scroll, and the margin scrolls by the same amount. Otherwise only the strip
// beside rect is repainted. An update of the whole viewport also recomputes the margin width.
void SourceView::UpdateLineNumbers(const QRect& rect, int dy) {
  if (dy) line_numbers_->scroll(0, dy);
  else line_numbers_->update(0, rect.y(), line_numbers_->width(), rect.height());
  if (rect.contains(viewport()->rect())) UpdateMargin();
}

// The strip is placed over the left of the contents, in the room setViewportMargins reserved.
void SourceView::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  QRect area = contentsRect();
  line_numbers_->setGeometry(QRect(area.left(), area.top(), LineNumberWidth(), area.height()));
}

// The base class runs first, so its word selection happens. The emitted position counts view
// characters, not page bytes.
void SourceView::mouseDoubleClickEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseDoubleClickEvent(event);
  Q_EMIT DoubleClickedAt(cursorForPosition(event->position().toPoint()).position());
}

// Walks blocks from the first visible one, stopping below the paint rectangle. Hidden blocks still
// advance the number. Numbers are one-based, and the cursor's line is drawn darker.
void SourceView::PaintLineNumbers(QPaintEvent* event) {
  QPainter painter(line_numbers_);
  painter.fillRect(event->rect(), QColor(0xf3, 0xf4, 0xf6));
  painter.setPen(QColor(0xd0, 0xd4, 0xd9));
  painter.drawLine(line_numbers_->width() - 1, event->rect().top(), line_numbers_->width() - 1,
                   event->rect().bottom());
  QTextBlock block = firstVisibleBlock();
  int number = block.blockNumber();
  int current = textCursor().blockNumber();
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  int bottom = top + qRound(blockBoundingRect(block).height());
  while (block.isValid() && top <= event->rect().bottom()) {
    if (block.isVisible() && bottom >= event->rect().top()) {
      painter.setPen(number == current ? QColor(0x24, 0x29, 0x2e) : QColor(0x95, 0x9d, 0xa5));
      painter.drawText(0, top, line_numbers_->width() - 6, fontMetrics().height(), Qt::AlignRight,
                       QString::number(number + 1));
    }
    block = block.next();
    top = bottom;
    bottom = top + qRound(blockBoundingRect(block).height());
    ++number;
  }
}

// Only CR LF pairs become LF; a lone CR stays in the view.
QString SourceViewBuffer::ForView(const std::string& text) const {
  QString view_text = ToQString(text);
  view_text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return view_text;
}

// The position is clamped to the page, and each CR LF starting before it is subtracted. In
// "a\r\nb", byte 3 (the b) maps to 2, and byte 2 (between CR and LF) maps to 1, before the view's
// LF.
int SourceViewBuffer::ToView(std::size_t position) const {
  const std::string text = Text();
  position = std::min(position, text.size());
  if (!crlf_) return static_cast<int>(position);
  // Each CR LF before the position is one character in the view.
  std::size_t pairs = 0;
  for (std::size_t i = 0; i < position && i + 1 < text.size(); ++i)
    if (text[i] == '\r' && text[i + 1] == '\n') ++pairs;
  return static_cast<int>(position - pairs);
}

// Each LF before the view position stood for two bytes. In "a\nb", view 2 becomes byte 3.
std::size_t SourceViewBuffer::FromView(int position) const {
  if (!crlf_) return static_cast<std::size_t>(position);
  const QString view_text = view_->toPlainText();
  std::size_t lines = 0;
  for (int i = 0; i < position && i < view_text.size(); ++i)
    if (view_text[i] == u'\n') ++lines;
  return static_cast<std::size_t>(position) + lines;
}

// In CR LF mode, every LF is written back as CR LF. The reserve adds room for about one CR per 20
// characters.
std::string SourceViewBuffer::Text() const {
  std::string text = FromQString(view_->toPlainText());
  if (!crlf_) return text;
  std::string out;
  out.reserve(text.size() + text.size() / 20);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void SourceViewBuffer::Load(const std::string& text) {
  // CR LF is chosen when the text holds any CR LF or no LF at all. Clearing the undo stacks keeps
  // undo from reaching the previous page.
  crlf_ = text.find("\r\n") != std::string::npos || text.find('\n') == std::string::npos;
  view_->setPlainText(ForView(text));
  view_->document()->clearUndoRedoStacks();
  view_->document()->setModified(false);
  view_->moveCursor(QTextCursor::Start);
}

void SourceViewBuffer::InsertAtCursor(const std::string& text) { view_->textCursor().insertText(ForView(text)); }

// Both ends are page bytes. The cursor ends after the inserted text and becomes the view's cursor.
void SourceViewBuffer::Replace(std::size_t begin, std::size_t end, const std::string& text) {
  QTextCursor cursor(view_->document());
  cursor.setPosition(ToView(begin));
  cursor.setPosition(ToView(end), QTextCursor::KeepAnchor);
  cursor.insertText(ForView(text));
  view_->setTextCursor(cursor);
}

std::size_t SourceViewBuffer::Cursor() const { return FromView(view_->textCursor().position()); }

void SourceViewBuffer::SetCursor(std::size_t position) {
  QTextCursor cursor = view_->textCursor();
  cursor.setPosition(ToView(position));
  view_->setTextCursor(cursor);
}

// Load and SetModified set this flag; edits in the view set it again.
bool SourceViewBuffer::Modified() const { return view_->document()->isModified(); }

void SourceViewBuffer::SetModified(bool modified) { view_->document()->setModified(modified); }

}  // namespace quillcart::editor
