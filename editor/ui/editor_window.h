#pragma once

// The editor's main window: one tab per open page (the current tab is the
// page at the top), the File, Edit and View menus, and the menus that other
// programs register. It shows what the EditorSession holds and asks the user
// through the prompt layer.

#include <QMainWindow>

#include "editor/component_host.h"
#include "editor/editor_session.h"

class QTabWidget;
class QLabel;
class QTextBrowser;
class QTimer;

namespace quillcart::editor {

class SourceView;

class EditorWindow final : public QMainWindow, public SessionObserver {
  Q_OBJECT
 public:
  // Loads the components described in `components` (see component_host.h).
  explicit EditorWindow(std::vector<ComponentType> components, QWidget* parent = nullptr);
  ~EditorWindow() override;

  EditorSession& session() { return session_; }
  SourceView* ViewAt(int index) const;

  // The menu commands, callable from tests.
  void NewPage();
  void OpenPage();
  // False when the page was not saved (cancelled or failed, said so).
  bool SavePage(int index);
  bool SavePageAs(int index);
  // False when the user kept the page open.
  bool ClosePage(int index);
  void PreviewInBrowser();
  // Edits the component at a position of the page at the top (the insertion
  // point when none is given). `quiet`: no message when there is none there.
  void EditComponent(int position = -1, bool quiet = false);
  void ShowRenderedView(bool shown);

  // SessionObserver.
  void PageAdded(std::size_t index) override;
  void PageClosed(std::size_t index) override;
  void PageRenamed(std::size_t index) override;
  void TopChanged(std::size_t index) override;
  void OpenedWithChanges(std::size_t index) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void AddRegisteredMenus();
  void StartProgram(const std::string& program);
  void UpdateRenderedView();
  void ShowComponentAtCursor();
  void UpdateTitles();
  // Asks about unsaved changes of a page: true when it may go.
  bool MayDiscard(int index);
  // Asks whether the page `url`, opened again with unsaved changes, is read
  // again from its file.
  void AskToReadAgain(const std::string& url);

  EditorSession session_;
  ComponentHost components_;
  QTabWidget* tabs_;
  QTextBrowser* rendered_;
  QTimer* render_timer_;
  QLabel* status_url_;
  QLabel* status_component_;
};

}  // namespace quillcart::editor
