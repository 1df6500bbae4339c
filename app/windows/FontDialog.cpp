#include "app/windows/FontDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <algorithm>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/windows/ColorPanel.h"
#include "app/windows/WindowHelpers.h"
#include "pictures/BitmapCanvas.h"

namespace koyomaru {

TFontDialog::TFontDialog(const TFont& font, QWidget* parent) : QDialog(parent), original_(font) {
  setObjectName(QStringLiteral("FontDialog1"));
  setWindowTitle(QStringLiteral("フォント"));
  chooser_ = new QFontDialog(this);
  chooser_->setWindowFlags(Qt::Widget);
  chooser_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
  QFont initial = MakeQFont(font);
  initial.setPointSize(std::max(1, font.Size));  // the chooser lists point sizes
  chooser_->setCurrentFont(initial);

  // Faces without bold or italic faces of their own (the IPA fonts) list
  // only "Regular"; the text engine slants and thickens them itself.
  bold_ = new QCheckBox(QStringLiteral("太字(&B)"), this);
  bold_->setObjectName(QStringLiteral("chkBold"));
  bold_->setChecked(font.Style & fsBold);
  italic_ = new QCheckBox(QStringLiteral("斜体(&I)"), this);
  italic_->setObjectName(QStringLiteral("chkItalic"));
  italic_->setChecked(font.Style & fsItalic);

  color_ = new TColorPanel(QStringLiteral("pnlFontColor"), QStringLiteral("色"), this);
  color_->SetColor(font.Color);
  auto* colorLabel = new QLabel(QStringLiteral("色(&C):"), this);
  colorLabel->setBuddy(color_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));

  auto* colorRow = new QHBoxLayout;
  colorRow->addWidget(bold_);
  colorRow->addWidget(italic_);
  colorRow->addSpacing(16);
  colorRow->addWidget(colorLabel);
  colorRow->addWidget(color_);
  colorRow->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(chooser_);
  layout->addLayout(colorRow);
  layout->addWidget(buttons);

  connect(color_, &TColorPanel::clicked, this, &TFontDialog::ColorClick);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TFontDialog::ColorClick() {
  const QColor chosen = QColorDialog::getColor(ToQColor(color_->Color()), this, QStringLiteral("色の設定"),
                                               QColorDialog::DontUseNativeDialog);
  if (chosen.isValid()) color_->SetColor(FromQColor(chosen));
}

TFont TFontDialog::Font() const {
  const QFont chosen = chooser_->currentFont();
  TFont font = original_;
  if (chosen.family() != FontFamilyFor(original_.Name)) font.Name = chosen.family().toStdString();
  font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : original_.Size;
  font.Style = (chosen.bold() || bold_->isChecked() ? fsBold : 0) |
               (chosen.italic() || italic_->isChecked() ? fsItalic : 0) |
               (chosen.underline() ? fsUnderline : 0) | (chosen.strikeOut() ? fsStrikeOut : 0);
  font.Color = color_->Color();
  return font;
}

bool EditFont(QWidget* owner, TFont& font) {
  TFontDialog dialog(font, owner);
  if (ShowCentered(dialog, owner) != QDialog::Accepted) return false;
  font = dialog.Font();
  return true;
}

}  // namespace koyomaru
