#include "app/windows/JpegSave.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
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
  const char* caption;  // translated where shown
  int quality;          // what choosing the level sets
  int low, high;        // the qualities that select it
};

const std::array<QualityLevel, 4> kLevels = {{
    {QT_TRANSLATE_NOOP("koyomaru::TdlgJpeg", "低画質(高圧縮率)"), 10, 1, 19},
    {QT_TRANSLATE_NOOP("koyomaru::TdlgJpeg", "標準"), 30, 20, 39},
    {QT_TRANSLATE_NOOP("koyomaru::TdlgJpeg", "高画質"), 60, 40, 69},
    {QT_TRANSLATE_NOOP("koyomaru::TdlgJpeg", "最高画質(低圧縮率)"), 100, 70, 100},
}};

}  // namespace

TdlgJpeg::TdlgJpeg(QWidget* parent, int startSetting) : QDialog(parent), startQuality_(startSetting * 10) {
  setObjectName(QStringLiteral("jpegOptions"));
  setWindowTitle(tr("JPEG形式で保存"));
  auto* group = new QGroupBox(tr("画像ｵﾌﾟｼｮﾝ"), this);
  qualityField_ = new TDragEdit(group);
  qualityField_->setObjectName(QStringLiteral("qualityField"));
  qualityField_->SetButtonWidth(15);
  qualityField_->SetIncStep(3);
  qualityField_->setMaximumWidth(64);
  auto* qualityLabel = new QLabel(tr("画質(&Q):"), group);
  qualityLabel->setBuddy(qualityField_);
  qualityLevels_ = new QComboBox(group);
  qualityLevels_->setObjectName(QStringLiteral("qualityLevels"));
  qualityLevels_->setAccessibleName(tr("画質の段階"));
  for (const QualityLevel& level : kLevels) qualityLevels_->addItem(tr(level.caption));
  qualityLevels_->setCurrentIndex(-1);
  progressive_ = new QCheckBox(tr("ﾌﾟﾛｸﾞﾚｯｼﾌﾞ(&P)"), group);
  progressive_->setObjectName(QStringLiteral("progressive"));
  auto* grid = new QGridLayout(group);
  grid->addWidget(qualityLabel, 0, 0);
  grid->addWidget(qualityField_, 0, 1);
  grid->addWidget(qualityLevels_, 0, 2);
  grid->addWidget(progressive_, 1, 0, 1, 3);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(tr("キャンセル"));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(group, 1);
  layout->addWidget(buttons);
  setMinimumWidth(400);

  // activated: only the user's choice of a level applies its quality.
  connect(qualityLevels_, &QComboBox::activated, this, &TdlgJpeg::levelChosen);
  connect(qualityField_, &QLineEdit::textChanged, this, &TdlgJpeg::qualityTyped);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int TdlgJpeg::QualitySetting() const { return qualityField_->Position(); }

std::uint8_t TdlgJpeg::Quality() const { return static_cast<std::uint8_t>(QualitySetting() * 10); }

bool TdlgJpeg::Progressive() const { return progressive_->isChecked(); }

void TdlgJpeg::QualityChange(int quality) {
  // The field's change runs this once more with the same quality; it finds
  // the field at its value and stops there.
  if (qualityField_->text() != QString::number(quality / 10)) qualityField_->SetPosition(quality / 10);
  for (std::size_t i = 0; i < kLevels.size(); ++i)
    if (quality >= kLevels[i].low && quality <= kLevels[i].high) qualityLevels_->setCurrentIndex(static_cast<int>(i));
}

void TdlgJpeg::showEvent(QShowEvent* event) {
  // Once only: a second show must not undo what the user chose.
  if (!started_) QualityChange(startQuality_);
  started_ = true;
  QDialog::showEvent(event);
}

void TdlgJpeg::levelChosen(int index) {
  if (index >= 0 && index < static_cast<int>(kLevels.size()))
    QualityChange(kLevels[static_cast<std::size_t>(index)].quality);
}

// The setting times ten, kept to 8 bits as the quality is: a typed 30
// settles at 4.
void TdlgJpeg::qualityTyped() { QualityChange((QualitySetting() * 10) & 0xFF); }

}  // namespace koyomaru
