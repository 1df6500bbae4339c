#pragma once
// The list editor: a copy of the holiday or schedule list, kept sorted
// while the user adds and deletes lines, handed back only on OK.

#include <QDialog>
#include <QString>
#include <filesystem>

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

  void Button3Click();  // add
  void Button4Click();  // delete
  void AddLine(const QString& line);

  QComboBox* cmbMonth = nullptr;
  QComboBox* cmbDay = nullptr;
  QLineEdit* edtTitle = nullptr;
  QPushButton* Button3 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* Button4 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
};

// Shows the list editor centred over `owner`.  After OK `list` takes the
// edited lines and `file` is rewritten at once; a write failure is shown in
// the error box and leaves the old file whole.  Returns true after OK, even
// when the write failed, because `list` has changed either way.
bool EditDayList(QWidget* owner, TDayListKind kind, DayList& list, const std::filesystem::path& file);

}  // namespace koyomaru
