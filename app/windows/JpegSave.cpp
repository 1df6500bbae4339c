#include "app/windows/JpegSave.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "components/DragEdit.h"

namespace koyomaru {

namespace {

struct QualityLevel {
  const char* caption;
  int quality;    // what choosing the level sets
  int low, high;  // the qualities that select it
};

const std::array<QualityLevel, 4> kLevels = {{
    {"低画質(高圧縮率)", 10, 1, 19},
    {"標準", 30, 20, 39},
    {"高画質", 60, 40, 69},
    {"最高画質(低圧縮率)", 100, 70, 100},
}};

constexpr int kStartQuality = 30;

}  // namespace

TdlgJpeg::TdlgJpeg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgJpeg"));
  setWindowTitle(QStringLiteral("JPEG形式で保存"));
  auto* group = new QGroupBox(QStringLiteral("画像ｵﾌﾟｼｮﾝ"), this);
  edtQuality = new TDragEdit(group);
  edtQuality->setObjectName(QStringLiteral("edtQuality"));
  edtQuality->SetActiveMark(QStringLiteral("◆"));
  edtQuality->SetInactiveMark(QStringLiteral("◇"));
  edtQuality->SetButtonWidth(15);
  edtQuality->SetButtonColor(clBtnFace);
  edtQuality->SetIncrement(QStringLiteral("1"));
  edtQuality->SetIncStep(3);
  edtQuality->SetMinValue(QStringLiteral("0"));
  edtQuality->SetMaxValue(QStringLiteral("10"));
  edtQuality->setMaximumWidth(64);
  auto* qualityLabel = new QLabel(QStringLiteral("画質(&Q):"), group);
  qualityLabel->setBuddy(edtQuality);
  cmbQuality = new QComboBox(group);
  cmbQuality->setObjectName(QStringLiteral("cmbQuality"));
  cmbQuality->setAccessibleName(QStringLiteral("画質の段階"));
  for (const QualityLevel& level : kLevels) cmbQuality->addItem(QString::fromUtf8(level.caption));
  cmbQuality->setCurrentIndex(-1);
  chkProgressive = new QCheckBox(QStringLiteral("ﾌﾟﾛｸﾞﾚｯｼﾌﾞ(&P)"), group);
  chkProgressive->setObjectName(QStringLiteral("chkProgressive"));
  auto* grid = new QGridLayout(group);
  grid->addWidget(qualityLabel, 0, 0);
  grid->addWidget(edtQuality, 0, 1);
  grid->addWidget(cmbQuality, 0, 2);
  grid->addWidget(chkProgressive, 1, 0, 1, 3);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(group, 1);
  layout->addWidget(buttons);
  setMinimumWidth(400);

  // activated: only the user's choice of a level applies its quality.
  connect(cmbQuality, &QComboBox::activated, this, &TdlgJpeg::cmbQualityChange);
  connect(edtQuality, &QLineEdit::textChanged, this, &TdlgJpeg::edtQualityChange);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int TdlgJpeg::QualitySetting() const { return edtQuality->Position(); }

std::uint8_t TdlgJpeg::Quality() const { return static_cast<std::uint8_t>(QualitySetting() * 10); }

bool TdlgJpeg::Progressive() const { return chkProgressive->isChecked(); }

void TdlgJpeg::QualityChange(int quality) {
  // The field's change runs this once more with the same quality; it finds
  // the field at its value and stops there.
  if (edtQuality->text() != QString::number(quality / 10)) edtQuality->SetPosition(quality / 10);
  for (std::size_t i = 0; i < kLevels.size(); ++i)
    if (quality >= kLevels[i].low && quality <= kLevels[i].high) cmbQuality->setCurrentIndex(static_cast<int>(i));
}

void TdlgJpeg::showEvent(QShowEvent* event) {
  if (cmbQuality->currentIndex() < 0) QualityChange(kStartQuality);
  QDialog::showEvent(event);
}

void TdlgJpeg::cmbQualityChange(int index) {
  if (index >= 0 && index < static_cast<int>(kLevels.size()))
    QualityChange(kLevels[static_cast<std::size_t>(index)].quality);
}

// The setting times ten, kept to 8 bits as the quality is: a typed 30
// settles at 4.
void TdlgJpeg::edtQualityChange() { QualityChange((QualitySetting() * 10) & 0xFF); }

}  // namespace koyomaru
