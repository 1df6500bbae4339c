#pragma once
// The list editor: a copy of the holiday or schedule list, kept sorted
// while the user adds and deletes lines, handed back only on OK.

#include <QDialog>
#include <QString>
#include <optional>

#include "app/SettingsStore.h"
#include "engine/DayList.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace koyomaru {

// What a row shows, cut at bytes of the line's CP932 form (month bytes 1-2,
// day bytes 3-4, title from byte 5), as the file holds it.  A cut through a
// double-byte character shows U+FFFD rather than half a character.
struct TDayRowParts {
  QString Month;
  QString Day;
  QString Title;
  bool operator==(const TDayRowParts&) const = default;
};
TDayRowParts SplitDayRow(const QString& line);

class TdlgDayEdit : public QDialog {
  Q_OBJECT

 public:
  TdlgDayEdit(TDayListKind kind, const DayList& list, QWidget* parent = nullptr);

  // The lines in the order the list box shows them: ascending text order.
  DayList Lines() const;

 private:
  void createControls(TDayListKind kind);
  void createLayout();
  void createActions();

  void addEntry();
  void deleteSelected();
  void AddLine(const QString& line);

  QComboBox* monthList_ = nullptr;
  QComboBox* dayList_ = nullptr;
  QLineEdit* titleField_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QListWidget* lines_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

// Shows the list editor centred over `owner`: the edited lines after OK,
// nothing after Cancel.  The caller stores them.
std::optional<DayList> EditDayList(QWidget* owner, TDayListKind kind, const DayList& list);

}  // namespace koyomaru
