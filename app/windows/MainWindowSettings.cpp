// The main window's settings: the controls bound to TSettings through the
// settings table, read at creation and written at closing.  A row with a
// Control names the child that holds its value; the widget's type says how
// the value moves.  Only what has no single control is handled by hand.
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <stdexcept>

#include "app/windows/ColorPanel.h"
#include "app/windows/MainWindow.h"
#include "app/windows/WindowHelpers.h"
#include "components/DragEdit.h"
#include "components/HistMenu.h"
#include "engine/FileIO.h"

namespace koyomaru {

namespace {

// The row's control, of the widget type its setting needs.  A missing or
// mistyped control is a fault of the program, found by any start.
template <typename Widget>
Widget& Bound(const QWidget& window, const TSettingRow& row) {
  auto* control = window.findChild<Widget*>(QString::fromLatin1(row.Control));
  if (!control) throw std::logic_error(std::string("no control for the setting ") + row.Control);
  return *control;
}

// A stored index outside the list leaves it with nothing selected.
void Select(QComboBox& list, int index) { list.setCurrentIndex(index >= 0 && index < list.count() ? index : -1); }

void ShowHistory(QComboBox& box, const std::vector<std::string>& items) {
  box.clear();
  for (const std::string& item : items) box.addItem(QString::fromStdString(item));
  // The most recent stands in the box; an empty history leaves it empty.
  box.setCurrentIndex(box.count() > 0 ? 0 : -1);
  if (box.count() == 0) box.setEditText(QString());
}

std::vector<std::string> Items(const QComboBox& box) {
  std::vector<std::string> items;
  for (int i = 0; i < box.count(); ++i) items.push_back(box.itemText(i).toStdString());
  return items;
}

void Put(const QWidget& window, const TSettingRow& row, const TSettings& s) {
  switch (row.Type) {
    case TSettingType::Bool: Bound<QCheckBox>(window, row).setChecked(FieldOf<bool>(s, row)); break;
    case TSettingType::Position: Bound<QSpinBox>(window, row).setValue(FieldOf<std::int32_t>(s, row)); break;
    case TSettingType::Choice: Select(Bound<QComboBox>(window, row), FieldOf<std::int32_t>(s, row)); break;
    case TSettingType::Color: Bound<TColorPanel>(window, row).SetColor(FieldOf<std::int32_t>(s, row)); break;
    case TSettingType::List:
      ShowHistory(Bound<QComboBox>(window, row), FieldOf<std::vector<std::string>>(s, row));
      break;
    default: throw std::logic_error(std::string("no control type for the setting ") + row.Control);
  }
}

void Take(const QWidget& window, const TSettingRow& row, TSettings& s) {
  switch (row.Type) {
    case TSettingType::Bool: FieldOf<bool>(s, row) = Bound<QCheckBox>(window, row).isChecked(); break;
    case TSettingType::Position: FieldOf<std::int32_t>(s, row) = Bound<QSpinBox>(window, row).value(); break;
    case TSettingType::Choice: FieldOf<std::int32_t>(s, row) = Bound<QComboBox>(window, row).currentIndex(); break;
    case TSettingType::Color: FieldOf<std::int32_t>(s, row) = Bound<TColorPanel>(window, row).Color(); break;
    case TSettingType::List: FieldOf<std::vector<std::string>>(s, row) = Items(Bound<QComboBox>(window, row)); break;
    default: throw std::logic_error(std::string("no control type for the setting ") + row.Control);
  }
}

bool HasControl(const TSettingRow& row) { return row.Control && *row.Control; }

}  // namespace

void TForm1::bindRanges() {
  for (const TSettingRow& row : SettingsTable())
    if (HasControl(row) && row.Type == TSettingType::Position) Bound<QSpinBox>(*this, row).setRange(row.Min, row.Max);
}

void TForm1::connectSettingChanges() {
  for (const TSettingRow& row : SettingsTable()) {
    if (!HasControl(row)) continue;
    switch (row.Type) {
      case TSettingType::Bool:
        connect(&Bound<QCheckBox>(*this, row), &QCheckBox::toggled, this, &TForm1::settingChanged);
        break;
      case TSettingType::Position:
        connect(&Bound<QSpinBox>(*this, row), &QSpinBox::valueChanged, this, &TForm1::settingChanged);
        break;
      case TSettingType::Choice:
        connect(&Bound<QComboBox>(*this, row), &QComboBox::currentIndexChanged, this, &TForm1::settingChanged);
        break;
      case TSettingType::Color:
        connect(&Bound<TColorPanel>(*this, row), &TColorPanel::colorChanged, this, &TForm1::settingChanged);
        break;
      // The memo's text; a pick from its history changes the text too.
      case TSettingType::List:
        connect(&Bound<QComboBox>(*this, row), &QComboBox::editTextChanged, this, &TForm1::settingChanged);
        break;
      default: throw std::logic_error(std::string("no change signal for the setting ") + row.Control);
    }
  }
  connect(yearField_, &QLineEdit::textChanged, this, &TForm1::settingChanged);
  connect(monthList_, &QComboBox::currentIndexChanged, this, &TForm1::settingChanged);
}

// Any text that is no integer reads as 0.
int TForm1::chosenYear() const { return yearField_->Position(); }

void TForm1::ApplySettings(const TSettings& s) {
  for (const TSettingRow& row : SettingsTable())
    if (HasControl(row)) Put(*this, row, s);
  // The stored place is the corner inside the frame, read and written in
  // the same terms: a frame's corner, read back as the window's, would move
  // the window by the frame on every start.  A place saved on a larger
  // screen, or by hand, still shows the window whole; the layout gives the
  // window its size first.
  adjustSize();
  const QPoint inside = geometry().topLeft() - frameGeometry().topLeft();
  setGeometry(QRect(frameOnScreen(QPoint(s.FormLeft, s.FormTop) - inside) + inside, size()));
  placeRead_ = QPoint(s.FormLeft, s.FormTop);
  yearField_->SetPosition(s.Year);
  Select(*monthList_, s.Month - 1);
  calendarFont_ = s.CalendarFont;
  memoFont_ = s.MemoFont;
  kyureki_ = s.Kyureki;
  jpegQuality_ = s.JpegQuality;
  language_ = s.Language;
  showLanguage();
  updateActions();
  showChosenMonth(false);
}

TSettings TForm1::CurrentSettings() const {
  TSettings s;
  for (const TSettingRow& row : SettingsTable())
    if (HasControl(row)) Take(*this, row, s);
  // A Wayland compositor tells no window where it is: the place of the
  // last X11 session is kept for the next one.
  const QPoint place = OnWayland() ? placeRead_ : geometry().topLeft();
  s.FormLeft = place.x();
  s.FormTop = place.y();
  s.Year = chosenYear();
  s.Month = monthList_->currentIndex() + 1;
  s.CalendarFont = calendarFont_;
  s.MemoFont = memoFont_;
  s.Kyureki = kyureki_;
  s.JpegQuality = jpegQuality_;
  s.Language = language_;
  return s;
}

void TForm1::readSettings() {
  // A file there but unreadable is reported; the store then leaves it as
  // it is rather than replace it with the defaults at closing.
  try {
    ApplySettings(store_.ReadSettings(LocalToday()));
  } catch (const EFileError& e) {
    showError(QString::fromStdString(e.what()));
    ApplySettings(TSettings::Defaults(LocalToday()));
  }
  QStringList recent;
  for (const std::string& file : store_.ReadRecentFiles()) recent << QString::fromStdString(file);
  recentFiles_->SetHistory(recent);
}

// A missing list is an empty one; an unreadable one is reported and the
// window starts with an empty list.  The window writes a list only after
// its editor's OK, so the file stays as it was.
DayList TForm1::readDayList(TDayListKind kind) {
  try {
    return store_.ReadDayList(kind);
  } catch (const EFileError& e) {
    showError(QString::fromStdString(e.what()));
    return {};
  }
}

bool TForm1::writeSettings() {
  try {
    std::vector<std::string> recent;
    for (const QString& file : recentFiles_->History().Items()) recent.push_back(file.toStdString());
    store_.WriteSettings(CurrentSettings(), recent);
    return true;
  } catch (const std::exception& e) {
    // A year that forms no date or a file that cannot be written: the file
    // stays as it was and the window stays open to let the user mend it.
    showError(QString::fromStdString(e.what()));
    return false;
  }
}

void TForm1::showLanguage() {
  // A value of neither language follows the locale, as at start.
  const std::optional<TLanguage> named = LanguageNamed(language_);
  QAction* shown = !named ? systemLanguageAction_ : *named == TLanguage::Japanese ? japaneseAction_ : englishAction_;
  shown->setChecked(true);
}

void TForm1::chooseShownMonth(int year, int month) {
  if (chosenYear() != year) yearField_->SetPosition(year);
  if (monthList_->currentIndex() != month - 1) monthList_->setCurrentIndex(month - 1);
  // A click on a day of the chosen month leaves the fields as they are;
  // the view marks the month's first day again.
  showChosenMonth(false);
}

void TForm1::showChosenMonth(bool reportErrors) {
  const int year = chosenYear();
  const int month = monthList_->currentIndex() + 1;
  if (month < 1) return;
  if (year > 9999) {
    if (reportErrors) showError(tr(kDateErrorText));
    return;
  }
  // The view takes years 1 to 9999; a smaller year keeps the year it shows.
  const int shownYear = year >= 1 ? year : monthView_->yearShown();
  const QDate first(shownYear, month, 1);
  // The view follows the fields here; its signals report the user's paging.
  const QSignalBlocker following(monthView_);
  if (monthView_->selectedDate() != first) monthView_->setSelectedDate(first);
  if (monthView_->yearShown() != shownYear || monthView_->monthShown() != month)
    monthView_->setCurrentPage(shownYear, month);
}

}  // namespace koyomaru
