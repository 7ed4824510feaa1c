#pragma once

// The editor's main window: one tab per open page (the current tab is the
// page at the top), the File, Edit and View menus, and the menus that other
// programs register. It shows what the EditorSession holds and asks the user
// through the prompt layer.

#include <QMainWindow>

#include "editor/editor_session.h"

class QTabWidget;
class QLabel;

namespace quillcart::editor {

class SourceView;

class EditorWindow final : public QMainWindow, public SessionObserver {
  Q_OBJECT
 public:
  explicit EditorWindow(QWidget* parent = nullptr);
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

  // SessionObserver.
  void PageAdded(std::size_t index) override;
  void PageClosed(std::size_t index) override;
  void PageRenamed(std::size_t index) override;
  void TopChanged(std::size_t index) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void UpdateTitles();
  // Asks about unsaved changes of a page: true when it may go.
  bool MayDiscard(int index);

  EditorSession session_;
  QTabWidget* tabs_;
  QLabel* status_url_;
};

}  // namespace quillcart::editor
