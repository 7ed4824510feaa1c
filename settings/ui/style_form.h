#pragma once

// "Shopping Cart Configuration" (TStyleForm): a preview of the cart page the
// hosted service draws, the list of its elements, the colour buttons of the
// selected element, and OK, which stores the colour text (`shopcolors`) and
// uploads it. The values, their text and the preview's colours come from
// settings/shop_colors.h.

#include <QDialog>

#include <cstdint>

#include "settings/shop_colors.h"

class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace quillcart {

class TStyleForm final : public QDialog {
  Q_OBJECT

 public:
  // Opens with the stored colours (LoadShopColors), "Main Page" selected.
  // While it exists the dialog owns the library's message boxes.
  explicit TStyleForm(QWidget* parent);
  ~TStyleForm() override;

  const ShopColors& colors() const { return colors_; }

  // The colour a swatch shows.
  enum class Swatch { kText, kBackground, kLink, kVisitedLink };
  std::uint32_t swatchColor(Swatch swatch) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildPreview();
  void ApplyColours();
  void ShowElement(int element);
  void OnListClicked();
  void OnColorButton(Swatch swatch);
  void OnRestoreDefaults();
  void OnOk();
  void SetSwatch(Swatch swatch, std::uint32_t color);
  QLabel* PreviewCell(const QString& name, const QString& text, int element, const QRect& where);

  std::string load_note_;  // which stored colours were unreadable; declared before colors_, which fills it
  ShopColors colors_;
  std::uint32_t swatch_colors_[4] = {kBlack, kWhite, kBlue, kPurple};
  // The chooser starts at the colour last chosen in it.
  std::uint32_t last_chosen_ = kBlack;

  QGroupBox* preview_ = nullptr;
  QLabel* title_bar_ = nullptr;
  QLabel* headings_[7] = {};
  QLabel* rows_[2][5] = {};
  QLabel* summary_[7][2] = {};
  QLabel* note_ = nullptr;
  QLabel* footer_ = nullptr;
  QListWidget* list_ = nullptr;
  QGroupBox* settings_ = nullptr;
  QFrame* swatches_[4] = {};
  QPushButton* color_buttons_[4] = {};
};

}  // namespace quillcart
