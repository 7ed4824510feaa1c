#include "editor/ui/editor_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

#include <filesystem>

#include "editor/ui/source_view.h"
#include "services/prompts.h"
#include "services/ui/qt_text.h"

namespace quillcart::editor {
namespace {

constexpr const char* kCaption = "Quillcart Editor";
constexpr const char* kPageFilter = "Web pages|*.htm;*.html|All files|*";

std::string ShortName(const Page& page) {
  std::string url = page.url;
  std::size_t slash = url.find_last_of('/');
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

}  // namespace

EditorWindow::EditorWindow(QWidget* parent)
    : QMainWindow(parent),
      session_([] { return std::make_unique<SourceViewBuffer>(new SourceView); }),
      tabs_(new QTabWidget(this)),
      status_url_(new QLabel(this)) {
  setObjectName(QStringLiteral("EditorWindow"));
  tabs_->setObjectName(QStringLiteral("Pages"));
  tabs_->setDocumentMode(true);
  tabs_->setTabsClosable(true);
  tabs_->setMovable(false);
  setCentralWidget(tabs_);
  statusBar()->addWidget(status_url_, 1);
  session_.SetObserver(this);
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (index >= 0) session_.SetTop(static_cast<std::size_t>(index));
    UpdateTitles();
  });
  connect(tabs_, &QTabWidget::tabCloseRequested, this, [this](int index) { ClosePage(index); });
  BuildMenus();
  resize(980, 720);
  UpdateTitles();
}

EditorWindow::~EditorWindow() { session_.SetObserver(nullptr); }

void EditorWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->setObjectName(QStringLiteral("MenuFile"));
  file->addAction(tr("&New Page"), QKeySequence::New, this, &EditorWindow::NewPage);
  file->addAction(tr("&Open..."), QKeySequence::Open, this, &EditorWindow::OpenPage);
  file->addAction(tr("&Save"), QKeySequence::Save, this, [this] { SavePage(tabs_->currentIndex()); });
  file->addAction(tr("Save &As..."), QKeySequence::SaveAs, this, [this] { SavePageAs(tabs_->currentIndex()); });
  file->addAction(tr("&Close"), QKeySequence::Close, this, [this] { ClosePage(tabs_->currentIndex()); });
  file->addSeparator();
  file->addAction(tr("Preview in &Browser"), QKeySequence(Qt::Key_F12), this, &EditorWindow::PreviewInBrowser);
  file->addSeparator();
  file->addAction(tr("E&xit"), QKeySequence::Quit, this, &QWidget::close);

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  edit->setObjectName(QStringLiteral("MenuEdit"));
  auto forward = [this](void (QPlainTextEdit::*slot)()) {
    return [this, slot] {
      if (SourceView* view = ViewAt(tabs_->currentIndex())) (view->*slot)();
    };
  };
  edit->addAction(tr("&Undo"), QKeySequence::Undo, this, forward(&QPlainTextEdit::undo));
  edit->addAction(tr("&Redo"), QKeySequence::Redo, this, forward(&QPlainTextEdit::redo));
  edit->addSeparator();
  edit->addAction(tr("Cu&t"), QKeySequence::Cut, this, forward(&QPlainTextEdit::cut));
  edit->addAction(tr("&Copy"), QKeySequence::Copy, this, forward(&QPlainTextEdit::copy));
  edit->addAction(tr("&Paste"), QKeySequence::Paste, this, forward(&QPlainTextEdit::paste));
  edit->addAction(tr("Select &All"), QKeySequence::SelectAll, this, forward(&QPlainTextEdit::selectAll));
}

SourceView* EditorWindow::ViewAt(int index) const {
  if (index < 0 || index >= tabs_->count()) return nullptr;
  return qobject_cast<SourceView*>(tabs_->widget(index));
}

void EditorWindow::PageAdded(std::size_t index) {
  auto& buffer = static_cast<SourceViewBuffer&>(session_.BufferAt(index));
  SourceView* view = buffer.view();
  tabs_->insertTab(static_cast<int>(index), view, QString());
  connect(view->document(), &QTextDocument::modificationChanged, this, &EditorWindow::UpdateTitles);
  UpdateTitles();
}

void EditorWindow::PageClosed(std::size_t index) {
  QWidget* view = tabs_->widget(static_cast<int>(index));
  tabs_->removeTab(static_cast<int>(index));
  delete view;
  UpdateTitles();
}

void EditorWindow::PageRenamed(std::size_t) { UpdateTitles(); }

void EditorWindow::TopChanged(std::size_t index) {
  tabs_->setCurrentIndex(static_cast<int>(index));
  if (SourceView* view = ViewAt(static_cast<int>(index))) view->setFocus();
  UpdateTitles();
}

void EditorWindow::UpdateTitles() {
  for (int i = 0; i < tabs_->count() && i < static_cast<int>(session_.PageCount()); ++i) {
    const Page& page = session_.PageAt(static_cast<std::size_t>(i));
    QString name = ToQString(ShortName(page));
    if (page.buffer->Modified()) name += QStringLiteral(" *");
    tabs_->setTabText(i, name);
    tabs_->setTabToolTip(i, ToQString(page.url));
  }
  int top = session_.TopIndex();
  if (top < 0) {
    setWindowTitle(QString::fromLatin1(kCaption));
    status_url_->clear();
    return;
  }
  const Page& page = session_.PageAt(static_cast<std::size_t>(top));
  setWindowTitle(ToQString(ShortName(page)) + (page.buffer->Modified() ? QStringLiteral(" *") : QString()) +
                 QStringLiteral(" - ") + QString::fromLatin1(kCaption));
  status_url_->setText(ToQString(page.url));
}

void EditorWindow::NewPage() { session_.NewPage(); }

void EditorWindow::OpenPage() {
  FileRequest request;
  request.title = "Open Page";
  request.filter = kPageFilter;
  request.owner = this;
  std::string path;
  if (!Prompts().ChooseFile(request, path)) return;
  if (EditorStatus status = session_.Open(path); !status.ok)
    Prompts().Message({"Error", status.error, PromptButtons::kOk, PromptIcon::kError, this});
}

bool EditorWindow::SavePage(int index) {
  if (index < 0 || index >= static_cast<int>(session_.PageCount())) return false;
  if (session_.PageAt(static_cast<std::size_t>(index)).path.empty()) return SavePageAs(index);
  EditorStatus status = session_.Save(static_cast<std::size_t>(index));
  if (!status.ok) Prompts().Message({"Error", status.error, PromptButtons::kOk, PromptIcon::kError, this});
  UpdateTitles();
  return status.ok;
}

bool EditorWindow::SavePageAs(int index) {
  if (index < 0 || index >= static_cast<int>(session_.PageCount())) return false;
  FileRequest request;
  request.title = "Save Page As";
  request.filter = kPageFilter;
  request.save = true;
  request.owner = this;
  const std::string& current = session_.PageAt(static_cast<std::size_t>(index)).path;
  request.start_folder = current.empty() ? std::string() : current.substr(0, current.find_last_of('/') + 1);
  std::string path;
  if (!Prompts().ChooseFile(request, path)) return false;
  EditorStatus status = session_.Save(static_cast<std::size_t>(index), path);
  if (!status.ok) Prompts().Message({"Error", status.error, PromptButtons::kOk, PromptIcon::kError, this});
  UpdateTitles();
  return status.ok;
}

bool EditorWindow::MayDiscard(int index) {
  const Page& page = session_.PageAt(static_cast<std::size_t>(index));
  if (!page.buffer->Modified()) return true;
  PromptAnswer answer = Prompts().Message({kCaption, "Save changes to " + ShortName(page) + "?",
                                           PromptButtons::kYesNoCancel, PromptIcon::kQuestion, this});
  if (answer == PromptAnswer::kYes) return SavePage(index);
  return answer == PromptAnswer::kNo;
}

bool EditorWindow::ClosePage(int index) {
  if (index < 0 || index >= static_cast<int>(session_.PageCount())) return false;
  if (!MayDiscard(index)) return false;
  session_.Close(static_cast<std::size_t>(index));
  return true;
}

void EditorWindow::PreviewInBrowser() {
  int index = session_.TopIndex();
  if (index < 0) return;
  const Page& page = session_.PageAt(static_cast<std::size_t>(index));
  // The browser shows the file, so it must hold what is on the screen.
  if ((page.path.empty() || page.buffer->Modified()) && !SavePage(index)) return;
  Prompts().OpenBrowser(session_.PageAt(static_cast<std::size_t>(index)).url);
}

void EditorWindow::closeEvent(QCloseEvent* event) {
  for (int i = 0; i < static_cast<int>(session_.PageCount()); ++i) {
    if (!MayDiscard(i)) {
      event->ignore();
      return;
    }
  }
  event->accept();
}

}  // namespace quillcart::editor
