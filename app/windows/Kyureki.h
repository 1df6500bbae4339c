#pragma once
// The rokuyo table dialog: one value per day of the month, edited on a copy
// and handed back only on OK.

#include <QDialog>
#include <QString>
#include <chrono>
#include <optional>

#include "app/Settings.h"
#include "engine/Rokuyo.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace koyomaru {

class TDragEdit;

// The name the dialog shows for value 0..5 (name table 0, whatever
// RokuyoType is chosen), or an empty text for any other value.
QString KyurekiName(int value);

class TdlgKyureki : public QDialog {
  Q_OBJECT

 public:
  // `month` is the month the main window draws; without one (or outside
  // the years the old calendar covers) the calendar button is disabled.
  TdlgKyureki(const Kyureki& table, std::optional<std::chrono::year_month> month = std::nullopt,
              QWidget* parent = nullptr);

  const Kyureki& Table() const { return table_; }

 private:
  void createControls();
  void createLayout();
  void createActions();

  void rokuyoChosen(int value);
  void dayChosen(int row);
  void fillFromCalendar();
  void ShowRow(int row);

  Kyureki table_;
  std::optional<Kyureki> calendarTable_;  // the drawn month's rokuyo, when it can be computed
  TDragEdit* dayField_ = nullptr;
  QComboBox* rokuyoList_ = nullptr;
  QListWidget* days_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* fromCalendarButton_ = nullptr;
};

// Shows the dialog centred over `owner`; after OK `table` takes the edited
// values and the result is true.  `month` offers the calendar button.
bool EditKyureki(QWidget* owner, TKyureki& table, std::optional<std::chrono::year_month> month = std::nullopt);

}  // namespace koyomaru
