#include "app/windows/FontDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "app/windows/ColorPanel.h"
#include "app/windows/WindowHelpers.h"
#include "pictures/BitmapCanvas.h"

namespace koyomaru {

namespace {

// Qt's font dialog as a part of ours.  Left to itself it still acts as a
// dialog: Return in its face or style list accepts it and Escape rejects
// it, and either hides it, leaving the outer dialog without a chooser.
// Those answers go to the outer dialog instead.
class TEmbeddedFontChooser final : public QFontDialog {
 public:
  explicit TEmbeddedFontChooser(QDialog& outer) : QFontDialog(&outer), outer_(outer) {
    setWindowFlags(Qt::Widget);
    setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
  }

  void done(int result) override {
    if (result == Accepted)
      outer_.accept();
    else
      outer_.reject();
  }

 protected:
  // The keys a dialog answers to (Return, Enter, Escape) travel on to the
  // outer dialog, which presses its OK or cancels.
  void keyPressEvent(QKeyEvent* event) override { event->ignore(); }

 private:
  QDialog& outer_;
};

// The style name of the face that draws `family` in this weight and slant,
// so that the chooser selects that row: its own guess from "Normal" misses
// names like "Book" and falls on the first row, which may be "Oblique".
// Empty when another family stands in for it.
QString FaceStyle(const QString& family, bool bold, bool italic) {
  QFont probe(family);
  probe.setBold(bold);
  probe.setItalic(italic);
  const QFontInfo used(probe);
  return SameFace(used.family(), family) ? used.styleName() : QString();
}

// The chooser's font with the given weight and slant, at the face that has them.
QFont Restyled(QFont font, bool bold, bool italic) {
  font.setBold(bold);
  font.setItalic(italic);
  font.setStyleName(FaceStyle(font.family(), bold, italic));
  return font;
}

}  // namespace

TFontDialog::TFontDialog(const TFont& font, QWidget* parent) : QDialog(parent), original_(font) {
  setObjectName(QStringLiteral("FontDialog1"));
  setWindowTitle(tr("フォント"));
  chooser_ = new TEmbeddedFontChooser(*this);
  QFont initial = MakeQFont(font);
  initial.setPointSize(std::max(1, font.Size));  // the chooser lists point sizes
  // The chooser finds its row by the name Qt lists, which for a face with
  // names in several languages is the locale's ("IPA Pゴシック", not
  // "IPAPGothic"); by another it falls on the first row.
  initial.setFamily(QFontInfo(initial).family());
  chooser_->setCurrentFont(Restyled(initial, font.Style & fsBold, font.Style & fsItalic));
  shownFamily_ = chooser_->currentFont().family();
  shownStyle_ = chooser_->currentFont().styleName();

  // Faces without bold or italic faces of their own (the IPA fonts) list
  // only "Regular"; the text engine slants and thickens them itself.
  bold_ = new QCheckBox(tr("太字(&B)"), this);
  bold_->setObjectName(QStringLiteral("chkBold"));
  bold_->setChecked(font.Style & fsBold);
  italic_ = new QCheckBox(tr("斜体(&I)"), this);
  italic_->setObjectName(QStringLiteral("chkItalic"));
  italic_->setChecked(font.Style & fsItalic);

  color_ = new TColorPanel(QStringLiteral("pnlFontColor"), tr("色"), this);
  color_->SetColor(font.Color);
  auto* colorLabel = new QLabel(tr("色(&C):"), this);
  colorLabel->setBuddy(color_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(tr("キャンセル"));
  // Said outright: the chooser's hidden OK is a default button too, and the
  // box makes its own default only when the dialog has none.
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);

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

  connect(chooser_, &QFontDialog::currentFontChanged, this, &TFontDialog::ChooserChanged);
  connect(bold_, &QCheckBox::toggled, this, &TFontDialog::ShowStyle);
  connect(italic_, &QCheckBox::toggled, this, &TFontDialog::ShowStyle);
  connect(color_, &TColorPanel::clicked, this, &TFontDialog::ColorClick);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TFontDialog::ColorClick() {
  const QColor chosen =
      QColorDialog::getColor(ToQColor(color_->Color()), this, tr("色の設定"), QColorDialog::DontUseNativeDialog);
  if (chosen.isValid()) color_->SetColor(FromQColor(chosen));
}

void TFontDialog::ChooserChanged(const QFont& chosen) {
  if (chosen.family() != shownFamily_) {
    // Another face: the boxes stay, and its style row follows them once the
    // chooser has finished filling its lists.
    shownFamily_ = chosen.family();
    shownStyle_ = chosen.styleName();
    QMetaObject::invokeMethod(this, &TFontDialog::ShowStyle, Qt::QueuedConnection);
    return;
  }
  if (chosen.styleName() == shownStyle_) return;  // a size or an effect
  shownStyle_ = chosen.styleName();
  const QSignalBlocker boldBlocker(bold_);
  const QSignalBlocker italicBlocker(italic_);
  bold_->setChecked(chosen.bold());
  italic_->setChecked(chosen.italic());
}

void TFontDialog::ShowStyle() {
  const QFont current = chooser_->currentFont();
  const QFont wanted = Restyled(current, bold_->isChecked(), italic_->isChecked());
  if (wanted.styleName().isEmpty() || wanted.styleName() == current.styleName()) return;
  // The boxes decide; the row the chooser lands on must not decide back.
  const QSignalBlocker blocker(chooser_);
  chooser_->setCurrentFont(wanted);
  shownFamily_ = chooser_->currentFont().family();
  shownStyle_ = chooser_->currentFont().styleName();
}

TFont TFontDialog::Font() const {
  const QFont chosen = chooser_->currentFont();
  TFont font = original_;
  if (!SameFace(chosen.family(), FontFamilyFor(original_.Name))) font.Name = chosen.family().toStdString();
  font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : original_.Size;
  font.Style = (bold_->isChecked() ? fsBold : 0) | (italic_->isChecked() ? fsItalic : 0) |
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
