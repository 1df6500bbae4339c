// The main window's settings: TSettings to the controls and back, read at
// creation and written at closing.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <filesystem>

#include "app/windows/ColorPanel.h"
#include "app/SettingsStore.h"
#include "app/windows/MainWindow.h"
#include "components/HistMenu.h"
#include "components/DragEdit.h"
#include "components/IniGT.h"
#include "engine/FileIO.h"

namespace koyomaru {

namespace {

std::vector<std::string> Items(const QComboBox& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.count(); ++i) items.push_back(list.itemText(i).toStdString());
  return items;
}

// A stored index outside the list leaves it with nothing selected.
void Select(QComboBox& list, int index) { list.setCurrentIndex(index >= 0 && index < list.count() ? index : -1); }

}  // namespace

// Any text that is no integer reads as 0.
int TForm1::ChosenYear() const { return edtYear->Position(); }

void TForm1::ApplySettings(const TSettings& s) {
  move(s.FormLeft, s.FormTop);
  chkUseToday->setChecked(s.UseToday);
  edtYear->SetPosition(s.Year);
  Select(*cmbMonth, s.Month - 1);
  chkRokuyo->setChecked(s.Rokuyo);
  Select(*cmbRokuyoType, s.RokuyoType);
  chkAutoRokuyo->setChecked(s.AutoRokuyo);
  kyureki_ = s.Kyureki;
  updLeft->setValue(s.Left);
  updTop->setValue(s.Top);
  updH_Space->setValue(s.H_Space);
  updV_Space->setValue(s.V_Space);
  pnlWeekColor->SetColor(s.WeekColor);
  pnlSaturdayColor->SetColor(s.SaturdayColor);
  pnlHolidayColor->SetColor(s.HolidayColor);
  chkShadow->setChecked(s.Shadow);
  updOffsetLeft->setValue(s.OffsetLeft);
  updOffsetTop->setValue(s.OffsetTop);
  chkItalic->setChecked(s.Italic);
  pnlShadowColor->SetColor(s.ShadowColor);
  Select(*cmbYearType, s.YearType);
  Select(*cmbYearNum, s.YearNum);
  chkNen->setChecked(s.Nen);
  Select(*cmbMonthType, s.MonthType);
  Select(*cmbMonthNum, s.MonthNum);
  Select(*cmbWeekType, s.WeekType);
  Select(*cmbDayNum, s.DayType);
  calendarFont_ = s.CalendarFont;
  chkHoliday->setChecked(s.ShowHoliday);
  chkHolidayName->setChecked(s.ShowHolidayName);
  chkNationalHolidays->setChecked(s.NationalHolidays);
  chkName->setChecked(s.ShowName);
  cmbMemo->clear();
  for (const std::string& memo : s.MemoHistory) cmbMemo->addItem(QString::fromStdString(memo));
  // The most recent memo stands in the box; an empty history leaves it empty.
  cmbMemo->setCurrentIndex(cmbMemo->count() > 0 ? 0 : -1);
  if (cmbMemo->count() == 0) cmbMemo->setEditText(QString());
  updMemoLeft->setValue(s.MemoLeft);
  updMemoTop->setValue(s.MemoTop);
  memoFont_ = s.MemoFont;
  chkMemoShadow->setChecked(s.MemoShadow);
  updMemoOffsetLeft->setValue(s.MemoOffsetLeft);
  updMemoOffsetTop->setValue(s.MemoOffsetTop);
  chkMemoItalic->setChecked(s.MemoItalic);
  pnlMemoShadowColor->SetColor(s.MemoShadowColor);
  EnableGroups();
  ShowChosenMonth(false);
}

TSettings TForm1::CurrentSettings() const {
  TSettings s;
  s.FormLeft = pos().x();
  s.FormTop = pos().y();
  s.UseToday = chkUseToday->isChecked();
  s.Year = ChosenYear();
  s.Month = cmbMonth->currentIndex() + 1;
  s.Rokuyo = chkRokuyo->isChecked();
  s.RokuyoType = cmbRokuyoType->currentIndex();
  s.AutoRokuyo = chkAutoRokuyo->isChecked();
  s.Kyureki = kyureki_;
  s.Left = updLeft->value();
  s.Top = updTop->value();
  s.H_Space = updH_Space->value();
  s.V_Space = updV_Space->value();
  s.WeekColor = pnlWeekColor->Color();
  s.SaturdayColor = pnlSaturdayColor->Color();
  s.HolidayColor = pnlHolidayColor->Color();
  s.Shadow = chkShadow->isChecked();
  s.OffsetLeft = updOffsetLeft->value();
  s.OffsetTop = updOffsetTop->value();
  s.Italic = chkItalic->isChecked();
  s.ShadowColor = pnlShadowColor->Color();
  s.YearType = cmbYearType->currentIndex();
  s.YearNum = cmbYearNum->currentIndex();
  s.Nen = chkNen->isChecked();
  s.MonthType = cmbMonthType->currentIndex();
  s.MonthNum = cmbMonthNum->currentIndex();
  s.WeekType = cmbWeekType->currentIndex();
  s.DayType = cmbDayNum->currentIndex();
  s.CalendarFont = calendarFont_;
  s.ShowHoliday = chkHoliday->isChecked();
  s.ShowHolidayName = chkHolidayName->isChecked();
  s.NationalHolidays = chkNationalHolidays->isChecked();
  s.ShowName = chkName->isChecked();
  s.MemoHistory = Items(*cmbMemo);
  s.MemoLeft = updMemoLeft->value();
  s.MemoTop = updMemoTop->value();
  s.MemoFont = memoFont_;
  s.MemoShadow = chkMemoShadow->isChecked();
  s.MemoOffsetLeft = updMemoOffsetLeft->value();
  s.MemoOffsetTop = updMemoOffsetTop->value();
  s.MemoItalic = chkMemoItalic->isChecked();
  s.MemoShadowColor = pnlMemoShadowColor->Color();
  return s;
}

void TForm1::ReadSettings() {
  // The store reads an unreadable file as an empty one; writing the defaults
  // back at closing would then replace it, so that file is left alone.
  try {
    std::error_code missing;
    if (std::filesystem::exists(location_.IniFile, missing) || missing) RequireReadableFile(location_.IniFile);
  } catch (const EFileError& e) {
    keepSettingsFile_ = true;
    ShowError(QString::fromStdString(e.what()));
    ApplySettings(TSettings::Defaults(LocalToday()));
    return;
  }
  TIniGT ini;
  ini.SetFileName(location_.IniFile.string());
  ApplySettings(LoadSettings(ini));
}

// A missing list is an empty one; an unreadable one is reported and the
// window starts with an empty list.  The window never writes the lists at
// closing, so the file stays as it was.
DayList TForm1::ReadDayList(const std::filesystem::path& file) {
  try {
    return DayList::LoadFromFile(file);
  } catch (const EFileError& e) {
    ShowError(QString::fromStdString(e.what()));
    return {};
  }
}

bool TForm1::WriteSettings() {
  if (keepSettingsFile_) return true;
  try {
    std::vector<std::string> recentFiles;
    for (const QString& file : HistoryMenu1->History().Items()) recentFiles.push_back(file.toStdString());
    TSettingsStore(location_).WriteSettings(CurrentSettings(), recentFiles);
    return true;
  } catch (const std::exception& e) {
    // A year that forms no date or a file that cannot be written: the file
    // stays as it was and the window stays open to let the user mend it.
    ShowError(QString::fromStdString(e.what()));
    return false;
  }
}

void TForm1::ShowChosenMonth(bool reportErrors) {
  const int year = ChosenYear();
  const int month = cmbMonth->currentIndex() + 1;
  if (month < 1) return;
  if (year > 9999) {
    if (reportErrors) ShowError(QString::fromUtf8(kDateErrorText));
    return;
  }
  // The view takes years 1 to 9999; a smaller year keeps the year it shows.
  const int shownYear = year >= 1 ? year : Calendar1->yearShown();
  const QDate first(shownYear, month, 1);
  if (Calendar1->selectedDate() != first) Calendar1->setSelectedDate(first);
  if (Calendar1->yearShown() != shownYear || Calendar1->monthShown() != month)
    Calendar1->setCurrentPage(shownYear, month);
}

}  // namespace koyomaru
