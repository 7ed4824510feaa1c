#pragma once

// The left-hand panel of the dialogs with rollover help: a picture, the help
// label (optional) and the link label that opens the dialog's help page.
// The link turns blue and underlined under the pointer and plain black again
// when the pointer reaches the picture or the help label.

#include <QFrame>
#include <QPixmap>

#include <string>

class QLabel;

namespace quillcart {

// The picture of that name from the library's folder, decoded with libjpeg;
// a null pixmap when it is missing or broken.
QPixmap LoadPicture(const std::string& file_name);

class HelpPanel final : public QFrame {
  Q_OBJECT

 public:
  // `help_page` is a path on the maker's web site. Without `with_help_label`
  // the panel holds the picture and the link only.
  HelpPanel(QWidget* parent, const QString& link_text, std::string help_page, bool with_help_label,
            const std::string& picture = "help_panel.jpg");

  QLabel* picture() const { return picture_; }
  QLabel* helpLabel() const { return help_label_; }  // null without one
  QLabel* linkLabel() const { return link_; }

  bool linkHighlighted() const { return highlighted_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Highlight(bool on);

  QLabel* picture_ = nullptr;
  QLabel* help_label_ = nullptr;
  QLabel* link_ = nullptr;
  std::string help_page_;
  bool highlighted_ = false;
};

}  // namespace quillcart
