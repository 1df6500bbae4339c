#pragma once
// The JPEG options asked before a JPEG save: a quality setting of 0..10
// (the writer gets ten times it) tied to four named levels, and the
// progressive mode.

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QComboBox;

namespace koyomaru {

class TDragEdit;

class TdlgJpeg : public QDialog {
  Q_OBJECT

 public:
  // Opens at `startSetting` (0..10; quality ten times it) and its level.
  explicit TdlgJpeg(QWidget* parent = nullptr, int startSetting = 3);

  // The quality handed to the writer: the setting times ten.
  std::uint8_t Quality() const;
  bool Progressive() const;
  // The setting in qualityField_: its text as an integer, 0 when it is none.
  int QualitySetting() const;

  // Shows quality q (0..255): the setting q / 10, and the level whose range
  // holds q; 0 and qualities above 100 keep the level shown.
  void QualityChange(int quality);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void levelChosen(int index);
  void qualityTyped();

  TDragEdit* qualityField_;
  QComboBox* qualityLevels_;
  QCheckBox* progressive_;
  int startQuality_;
  bool started_ = false;
};

}  // namespace koyomaru
