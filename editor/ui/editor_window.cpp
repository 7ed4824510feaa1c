/*
 * Shows the session's pages as tabs of SourceView widgets and keeps the tabs, window title, status
 * bar and an optional rendered preview in step through the SessionObserver callbacks. The
 * session's factory makes each page's view, which PageAdded places in a tab at the page's index
 * and PageClosed deletes. Menu and toolbar actions call the session, asking through Prompts before
 * changes are lost. Component editing finds the span at the insertion point or double-click
 * position and replaces its markup. Menus and commands registered by other programs are added
 * after the built-in ones.
 */
#include "editor/ui/editor_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QProcess>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QScrollBar>

#include <filesystem>

#include "editor/registered_menus.h"
#include "editor/ui/source_view.h"
#include "services/prompts.h"
#include "services/shell.h"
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

// URLs and paths are the file system's bytes; shown as it names them.
QString FileText(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

}  // namespace

// Each buffer gets a new SourceView with no parent; PageAdded later puts it into a tab.
EditorWindow::EditorWindow(std::vector<ComponentType> components, QWidget* parent)
    : QMainWindow(parent),
      session_([] { return std::make_unique<SourceViewBuffer>(new SourceView); }),
      components_(std::move(components)),
      tabs_(new QTabWidget(this)),
      rendered_(new QTextBrowser(this)),
      render_timer_(new QTimer(this)),
      status_url_(new QLabel(this)),
      status_component_(new QLabel(this)) {
  setObjectName(QStringLiteral("EditorWindow"));
  tabs_->setObjectName(QStringLiteral("Pages"));
  tabs_->setDocumentMode(true);
  tabs_->setTabsClosable(true);
  tabs_->setMovable(false);
  rendered_->setObjectName(QStringLiteral("RenderedView"));
  // Clicking a link does not load a page into the preview.
  rendered_->setOpenLinks(false);
  rendered_->hide();
  auto* splitter = new QSplitter(this);
  splitter->addWidget(tabs_);
  splitter->addWidget(rendered_);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  setCentralWidget(splitter);
  render_timer_->setSingleShot(true);
  // The single-shot timer is restarted on every text change, so the preview is redrawn 250 ms
  // after typing stops.
  render_timer_->setInterval(250);
  connect(render_timer_, &QTimer::timeout, this, &EditorWindow::UpdateRenderedView);
  status_component_->setObjectName(QStringLiteral("ComponentStatus"));
  statusBar()->addWidget(status_url_, 1);
  statusBar()->addPermanentWidget(status_component_);
  // The observer is set before any page exists, so every page added gets its tab.
  session_.SetObserver(this);
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    // The index is -1 once the last tab is gone. When TopChanged selects a tab, SetTop gets the
    // index that is already at the top and returns without a further notice.
    if (index >= 0) session_.SetTop(static_cast<std::size_t>(index));
    UpdateTitles();
    UpdateRenderedView();
    ShowComponentAtCursor();
  });
  connect(tabs_, &QTabWidget::tabCloseRequested, this, [this](int index) { ClosePage(index); });
  BuildMenus();
  resize(980, 720);
  UpdateTitles();
}

// The session is left with no pointer to the window while the window is torn down.
EditorWindow::~EditorWindow() { session_.SetObserver(nullptr); }

void EditorWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->setObjectName(QStringLiteral("MenuFile"));
  file->addAction(tr("&New Page"), QKeySequence::New, this, &EditorWindow::NewPage);
  file->addAction(tr("&Open..."), QKeySequence::Open, this, &EditorWindow::OpenPage);
  QAction* save = file->addAction(tr("&Save"), QKeySequence::Save, this, [this] { SavePage(tabs_->currentIndex()); });
  save->setObjectName(QStringLiteral("SavePage"));
  file->addAction(tr("Save &As..."), QKeySequence::SaveAs, this, [this] { SavePageAs(tabs_->currentIndex()); });
  file->addAction(tr("&Close"), QKeySequence::Close, this, [this] { ClosePage(tabs_->currentIndex()); });
  file->addSeparator();
  QAction* preview =
      file->addAction(tr("Preview in &Browser"), QKeySequence(Qt::Key_F12), this, &EditorWindow::PreviewInBrowser);
  preview->setObjectName(QStringLiteral("PreviewInBrowser"));
  file->addSeparator();
  file->addAction(tr("E&xit"), QKeySequence::Quit, this, &QWidget::close);

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  edit->setObjectName(QStringLiteral("MenuEdit"));
  // Each edit action applies the given QPlainTextEdit slot to the current tab's view and does
  // nothing when no tab is open.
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
  edit->addSeparator();
  QAction* component = edit->addAction(tr("Edit &Component..."), QKeySequence(Qt::CTRL | Qt::Key_E), this,
                                       [this] { EditComponent(); });
  component->setObjectName(QStringLiteral("EditComponent"));

  QMenu* view = menuBar()->addMenu(tr("&View"));
  view->setObjectName(QStringLiteral("MenuView"));
  QAction* rendered = view->addAction(tr("&Rendered Page"));
  rendered->setObjectName(QStringLiteral("ShowRendered"));
  rendered->setShortcut(QKeySequence(Qt::Key_F5));
  rendered->setCheckable(true);
  connect(rendered, &QAction::toggled, this, &EditorWindow::ShowRenderedView);

  // The commands a merchant reaches for most, one click away.
  QToolBar* tools = addToolBar(tr("Page"));
  tools->setObjectName(QStringLiteral("PageToolBar"));
  tools->setMovable(false);
  tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // The menu and toolbar share the same QAction objects, so each has one shortcut and one handler.
  save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  tools->addAction(save);
  preview->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
  tools->addAction(preview);
  tools->addAction(component);

  // Registered menus come last so their captions can match, and be placed before, File, Edit and
  // View.
  AddRegisteredMenus();
}

void EditorWindow::AddRegisteredMenus() {
  RegisteredMenus registered = ReadRegisteredMenus();
  // Captions are compared by MenuMatchKey, so "&File" matches "file".
  auto find_menu = [this](const std::string& caption) -> QMenu* {
    for (QAction* action : menuBar()->actions())
      if (action->menu() && MenuMatchKey(FromQString(action->text())) == MenuMatchKey(caption))
        return action->menu();
    return nullptr;
  };
  auto add_menu = [this, &find_menu](const std::string& caption, const std::string& before) {
    auto* menu = new QMenu(ToQString(caption), menuBar());
    menu->setObjectName(QStringLiteral("Registered") + ToQString(MenuMatchKey(caption)));
    // A "before" menu that is not found leaves the new menu appended at the end.
    QMenu* next = before.empty() ? nullptr : find_menu(before);
    if (next) menuBar()->insertMenu(next->menuAction(), menu);
    else menuBar()->addMenu(menu);
    return menu;
  };
  for (const RegisteredMenu& menu : registered.menus)
    if (!find_menu(menu.caption)) add_menu(menu.caption, menu.before);
  for (const RegisteredCommand& command : registered.commands) {
    QMenu* menu = find_menu(command.menu);
    // A command naming a menu that does not exist gets a new menu at the end.
    if (!menu) menu = add_menu(command.menu, "");
    QAction* action = menu->addAction(ToQString(command.caption));
    action->setObjectName(ToQString(command.name));
    action->setStatusTip(ToQString(command.tip));
    const std::string program = command.program;
    connect(action, &QAction::triggered, this, [this, program] { StartProgram(program); });
  }
}

void EditorWindow::StartProgram(const std::string& program) {
  // The program file is the one argument vector entry: no shell sees it.
  if (!QProcess::startDetached(ToQString(program), {}))
    Prompts().Message({"Error", "Cannot start " + program + ".", PromptButtons::kOk, PromptIcon::kError, this});
}

void EditorWindow::ShowRenderedView(bool shown) {
  rendered_->setVisible(shown);
  UpdateRenderedView();
}

void EditorWindow::UpdateRenderedView() {
  // A hidden preview is not redrawn; ShowRenderedView draws it when it is shown.
  if (!rendered_->isVisible()) return;
  int top = session_.TopIndex();
  if (top < 0) {
    rendered_->clear();
    return;
  }
  const Page& page = session_.PageAt(static_cast<std::size_t>(top));
  // Relative pictures are found beside the page.
  if (!page.path.empty())
    rendered_->setSearchPaths({FileText(page.path.substr(0, page.path.find_last_of('/') + 1))});
  // The scroll position is kept across setHtml, which would otherwise return to the top.
  int scroll = rendered_->verticalScrollBar() ? rendered_->verticalScrollBar()->value() : 0;
  rendered_->setHtml(ToQString(PreviewPage(page.buffer->Text())));
  if (rendered_->verticalScrollBar()) rendered_->verticalScrollBar()->setValue(scroll);
}

void EditorWindow::ShowComponentAtCursor() {
  int top = session_.TopIndex();
  status_component_->clear();
  if (top < 0) return;
  PageBuffer& buffer = session_.BufferAt(static_cast<std::size_t>(top));
  const std::string text = buffer.Text();
  std::vector<ComponentSpan> spans = FindComponents(text);
  const ComponentSpan* span = ComponentAt(spans, buffer.Cursor());
  if (!span) return;
  // A name with no known component type is shown without a caption.
  const ComponentType* type = components_.Find(span->name);
  QString name = ToQString(span->name);
  if (type) name += QStringLiteral(" (%1)").arg(ToQString(type->caption));
  status_component_->setText(tr("Component %1 - double-click to edit").arg(name));
}

void EditorWindow::EditComponent(int position, bool quiet) {
  int top = session_.TopIndex();
  if (top < 0) return;
  PageBuffer& buffer = session_.BufferAt(static_cast<std::size_t>(top));
  const std::string text = buffer.Text();
  std::vector<ComponentSpan> spans = FindComponents(text);
  // A negative position means the insertion point.
  const ComponentSpan* span =
      ComponentAt(spans, position < 0 ? buffer.Cursor() : static_cast<std::size_t>(position));
  if (!span) {
    if (!quiet)
      Prompts().Message({kCaption, "There is no component at the insertion point.", PromptButtons::kOk,
                         PromptIcon::kInformation, this});
    return;
  }
  ComponentEdit edit = components_.Edit(text, *span);
  if (edit.outcome == ComponentEdit::Outcome::kFailed) {
    Prompts().Message({"Error", edit.error, PromptButtons::kOk, PromptIcon::kError, this});
    return;
  }
  if (edit.outcome == ComponentEdit::Outcome::kChanged) {
    // The component library may have run its own dialogs: the page is read
    // again so nothing typed meanwhile is lost.
    if (buffer.Text() != text) {
      Prompts().Message({"Error", "The page changed while its component was edited; nothing was written.",
                         PromptButtons::kOk, PromptIcon::kError, this});
      return;
    }
    // The offsets are valid because the text is unchanged, and the whole component markup is
    // replaced as one undoable step.
    buffer.Replace(span->begin, span->end, edit.markup);
    // The insertion point stays on the component, and the view where it was.
    buffer.SetCursor(span->begin);
  }
}

SourceView* EditorWindow::ViewAt(int index) const {
  if (index < 0 || index >= tabs_->count()) return nullptr;
  return qobject_cast<SourceView*>(tabs_->widget(index));
}

void EditorWindow::PageAdded(std::size_t index) {
  // The cast relies on every buffer coming from the window's factory, which makes only
  // SourceViewBuffers.
  auto& buffer = static_cast<SourceViewBuffer&>(session_.BufferAt(index));
  SourceView* view = buffer.view();
  // Inserting at the session's index keeps tab indexes equal to page indexes.
  tabs_->insertTab(static_cast<int>(index), view, QString());
  connect(view->document(), &QTextDocument::modificationChanged, this, &EditorWindow::UpdateTitles);
  connect(view->document(), &QTextDocument::contentsChanged, render_timer_, qOverload<>(&QTimer::start));
  connect(view, &QPlainTextEdit::cursorPositionChanged, this, &EditorWindow::ShowComponentAtCursor);
  // The view position is converted to a buffer position, and `quiet` keeps a double-click outside
  // a component from showing a message.
  connect(view, &SourceView::DoubleClickedAt, this, [this, &buffer](int position) {
    EditComponent(static_cast<int>(buffer.FromView(position)), true);
  });
  UpdateTitles();
}

void EditorWindow::PageClosed(std::size_t index) {
  // removeTab does not delete the widget, so the view is deleted here.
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
  // Both counts bound the loop because tabs and pages differ in number while a page is being added
  // or closed.
  for (int i = 0; i < tabs_->count() && i < static_cast<int>(session_.PageCount()); ++i) {
    const Page& page = session_.PageAt(static_cast<std::size_t>(i));
    QString name = FileText(ShortName(page));
    if (page.buffer->Modified()) name += QStringLiteral(" *");
    tabs_->setTabText(i, name);
    tabs_->setTabToolTip(i, FileText(page.url));
  }
  int top = session_.TopIndex();
  if (top < 0) {
    setWindowTitle(QString::fromLatin1(kCaption));
    status_url_->clear();
    return;
  }
  const Page& page = session_.PageAt(static_cast<std::size_t>(top));
  // The folder too: two pages of one name in different sites are told apart.
  const std::string folder = TitleFolder(page.path, QFile::encodeName(QDir::homePath()).toStdString());
  setWindowTitle(FileText(ShortName(page)) + (page.buffer->Modified() ? QStringLiteral(" *") : QString()) +
                 (folder.empty() ? QString() : QStringLiteral(" (") + FileText(folder) + QStringLiteral(")")) +
                 QStringLiteral(" - ") + QString::fromLatin1(kCaption));
  status_url_->setText(FileText(page.url));
}

void EditorWindow::OpenedWithChanges(std::size_t index) {
  // Asked once the open that found the page is answered: the caller (the
  // toolbar over the bus) is not kept waiting on the merchant.
  const std::string url = session_.PageAt(index).url;
  // The URL is captured rather than the index, since indexes may shift before the zero-delay timer
  // fires.
  QTimer::singleShot(0, this, [this, url] { AskToReadAgain(url); });
}

void EditorWindow::AskToReadAgain(const std::string& url) {
  // The page may have been closed, or (below) saved, before this runs; then nothing is asked.
  const int index = session_.FindPage(url);
  if (index < 0) return;
  const Page& page = session_.PageAt(static_cast<std::size_t>(index));
  if (!page.buffer->Modified()) return;
  const PromptAnswer answer = Prompts().Message(
      {kCaption,
       PathText(ShortName(page)) +
           " was opened again, but it has changes that are not saved.  Read the file again and lose those "
           "changes?",
       PromptButtons::kYesNo, PromptIcon::kQuestion, this});
  if (answer != PromptAnswer::kYes) return;
  if (EditorStatus status = session_.Reload(static_cast<std::size_t>(index)); !status.ok)
    Prompts().Message({"Error", status.error, PromptButtons::kOk, PromptIcon::kError, this});
}

void EditorWindow::NewPage() { session_.NewPage(); }

void EditorWindow::OpenPage() {
  FileRequest request;
  request.title = "Open Page";
  request.filter = kPageFilter;
  request.owner = this;
  request.file_system_path = true;
  std::string path;
  if (!Prompts().ChooseFile(request, path)) return;
  if (EditorStatus status = session_.Open(path); !status.ok)
    Prompts().Message({"Error", status.error, PromptButtons::kOk, PromptIcon::kError, this});
}

bool EditorWindow::SavePage(int index) {
  if (index < 0 || index >= static_cast<int>(session_.PageCount())) return false;
  // A page that has never been saved goes to Save As.
  if (session_.PageAt(static_cast<std::size_t>(index)).path.empty()) return SavePageAs(index);
  EditorStatus status = session_.Save(static_cast<std::size_t>(index));
  if (!status.ok) Prompts().Message({"Error", status.error, PromptButtons::kOk, PromptIcon::kError, this});
  // Titles are refreshed so the " *" mark follows the modified flag.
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
  request.file_system_path = true;
  const std::string& current = session_.PageAt(static_cast<std::size_t>(index)).path;
  // The start folder keeps its trailing '/'; a never-saved page gets no start folder.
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
  PromptAnswer answer = Prompts().Message({kCaption, "Save changes to " + PathText(ShortName(page)) + "?",
                                           PromptButtons::kYesNoCancel, PromptIcon::kQuestion, this});
  // Yes saves, and a failed or cancelled save keeps the page open; No discards; Cancel returns
  // false.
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
  // The page is looked up again because Save may have given it a new URL.
  OpenInBrowser(session_.PageAt(static_cast<std::size_t>(index)).url);
}

void EditorWindow::closeEvent(QCloseEvent* event) {
  for (int i = 0; i < static_cast<int>(session_.PageCount()); ++i) {
    // Pages are asked about one by one, and the first refusal stops the close; pages saved before
    // that stay saved.
    if (!MayDiscard(i)) {
      event->ignore();
      return;
    }
  }
  event->accept();
}

}  // namespace quillcart::editor
