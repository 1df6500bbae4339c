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
  void FormCreate();
  void createLayout();
  void createActions();

  void ComboBox1Change(int value);
  void ListBox1Click(int row);
  void btnFromCalendarClick();
  void ShowRow(int row);

  Kyureki table_;
  std::optional<Kyureki> calendarTable_;  // the drawn month's rokuyo, when it can be computed
  TDragEdit* DragEdit1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* btnFromCalendar = nullptr;
};

// Shows the dialog centred over `owner`; after OK `table` takes the edited
// values and the result is true.  `month` offers the calendar button.
bool EditKyureki(QWidget* owner, TKyureki& table, std::optional<std::chrono::year_month> month = std::nullopt);

}  // namespace koyomaru
