#pragma once
// The interface's texts as a user meets them: the main window, the preview
// and every dialog and message box the program opens, walked for what they
// show, what they tell a screen reader and what their tips say.  One line
// per text, "path<TAB>property<TAB>text", sorted, so that two walks compare
// line by line.  Qt's file dialogs are Qt's own and are not walked.

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <chrono>
#include <functional>

#include "app/Settings.h"
#include "app/windows/ColorPanel.h"
#include "app/windows/MainWindow.h"
#include "app/windows/PictureDialogs.h"
#include "app/windows/PreviewWindow.h"
#include "components/DragEdit.h"
#include "engine/Messages.h"
#include "tests/support/WindowTestSupport.h"

namespace koyomaru::testing {

class TInterfaceTexts {
 public:
  // `window` and what it holds, under the path `root`.  Dialogs held by it
  // are left out: they are walked when they open.
  void AddWindow(const QString& root, QWidget& window) { AddWidget(root, window); }
  // A line of its own, for what the walk could not reach.
  void Add(const QString& path, const QString& property, const QString& text) {
    if (text.isEmpty()) return;
    QString flat = text;
    flat.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"));
    lines_ << path + QLatin1Char('\t') + property + QLatin1Char('\t') + flat;
  }
  QStringList Lines() const {
    QStringList sorted = lines_;
    sorted.sort();
    return sorted;
  }

 private:
  // The object's name, or its class and its place among the unnamed
  // siblings of that class: Qt's own parts mostly have no name.
  static QString Segment(const QObject& object, const QList<QObject*>& siblings) {
    if (!object.objectName().isEmpty()) return object.objectName();
    int place = 0;
    for (const QObject* sibling : siblings) {
      if (sibling == &object) break;
      if (sibling->objectName().isEmpty() && sibling->metaObject() == object.metaObject()) ++place;
    }
    return QStringLiteral("%1#%2").arg(QLatin1String(object.metaObject()->className())).arg(place);
  }

  void AddWidget(const QString& path, QWidget& widget) {
    if (widget.isWindow()) Add(path, QStringLiteral("windowTitle"), widget.windowTitle());
    Add(path, QStringLiteral("toolTip"), widget.toolTip());
    Add(path, QStringLiteral("statusTip"), widget.statusTip());
    Add(path, QStringLiteral("whatsThis"), widget.whatsThis());
    Add(path, QStringLiteral("accessibleName"), widget.accessibleName());
    Add(path, QStringLiteral("accessibleDescription"), widget.accessibleDescription());
    if (auto* label = qobject_cast<QLabel*>(&widget)) Add(path, QStringLiteral("text"), label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) Add(path, QStringLiteral("text"), button->text());
    if (auto* group = qobject_cast<QGroupBox*>(&widget)) Add(path, QStringLiteral("title"), group->title());
    if (auto* menu = qobject_cast<QMenu*>(&widget)) Add(path, QStringLiteral("title"), menu->title());
    if (auto* bar = qobject_cast<QStatusBar*>(&widget)) Add(path, QStringLiteral("message"), bar->currentMessage());
    if (auto* edit = qobject_cast<QLineEdit*>(&widget))
      Add(path, QStringLiteral("placeholder"), edit->placeholderText());
    if (auto* tabs = qobject_cast<QTabWidget*>(&widget)) {
      for (int i = 0; i < tabs->count(); ++i) {
        Add(path, QStringLiteral("tab[%1]").arg(i), tabs->tabText(i));
        Add(path, QStringLiteral("tabToolTip[%1]").arg(i), tabs->tabToolTip(i));
      }
    }
    if (auto* list = qobject_cast<QComboBox*>(&widget)) {
      for (int i = 0; i < list->count(); ++i) Add(path, QStringLiteral("item[%1]").arg(i), list->itemText(i));
      Add(path, QStringLiteral("placeholder"), list->placeholderText());
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(&widget))
      Add(path, QStringLiteral("specialValue"), spin->specialValueText());
    if (auto* spin = qobject_cast<QSpinBox*>(&widget)) {
      Add(path, QStringLiteral("prefix"), spin->prefix());
      Add(path, QStringLiteral("suffix"), spin->suffix());
    }
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(&widget)) {
      Add(path, QStringLiteral("prefix"), spin->prefix());
      Add(path, QStringLiteral("suffix"), spin->suffix());
    }
    const QList<QAction*> actions = widget.actions();
    const QList<QObject*> actionObjects(actions.begin(), actions.end());
    for (QAction* action : actions)
      if (!action->isSeparator()) AddAction(path + QLatin1Char('>') + Segment(*action, actionObjects), *action);
    const QList<QObject*> children = widget.children();
    for (QObject* child : children) {
      auto* part = qobject_cast<QWidget*>(child);
      if (part && !Apart(widget, *part)) AddWidget(path + QLatin1Char('/') + Segment(*part, children), *part);
    }
  }

  // A dialog of its own, or the menu bar's overflow menu, which repeats
  // the bar's items that do not fit (a dialog embedded in another, as the
  // font chooser, is part of it).
  static bool Apart(const QWidget& widget, const QWidget& part) {
    if (part.isWindow() && qobject_cast<const QDialog*>(&part)) return true;
    auto* menu = qobject_cast<const QMenu*>(&part);
    return menu && qobject_cast<const QMenuBar*>(&widget) && !widget.actions().contains(menu->menuAction());
  }

  void AddAction(const QString& path, const QAction& action) {
    Add(path, QStringLiteral("text"), action.text());
    Add(path, QStringLiteral("iconText"), action.iconText());
    Add(path, QStringLiteral("toolTip"), action.toolTip());
    Add(path, QStringLiteral("statusTip"), action.statusTip());
    Add(path, QStringLiteral("whatsThis"), action.whatsThis());
  }

  QStringList lines_;
};

// Closes a walked dialog without its effect: a message box by Cancel where
// it has one, else by OK.
inline void Dismiss(QWidget& modal) {
  if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
    QAbstractButton* button = box->button(QMessageBox::Cancel);
    if (!button) button = box->button(QMessageBox::Ok);
    if (button) {
      button->click();
      return;
    }
  }
  if (auto* dialog = qobject_cast<QDialog*>(&modal))
    dialog->reject();
  else
    modal.close();
}

// Runs `open`, walks under `root` the dialog or message box it shows and
// dismisses it.  A file dialog on the way is left to whoever answers it.
// False when none showed.
inline bool WalkModal(TInterfaceTexts& texts, const QString& root, const std::function<void()>& open) {
  bool walked = false;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (walked || !modal || !modal->isVisible() || qobject_cast<QFileDialog*>(modal)) return;
    walked = true;
    poll.stop();
    texts.AddWindow(root, *modal);
    Dismiss(*modal);
  });
  poll.start();
  open();
  return walked;
}

// Picks `file` of type `type` in the next save dialog.
inline void AnswerSaveDialogWith(const QString& file, int type) {
  WhenModal([file, type](QWidget* modal) {
    auto* dialog = qobject_cast<TSavePictureDialog*>(modal);
    if (!dialog) return;
    dialog->selectNameFilter(dialog->nameFilters().value(type - 1));
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();  // as the Save button
  });
}

// Builds the main window on fresh settings in `folder`, brings up every
// dialog and message box it can show and gives back all their texts, the
// folder's path written "<folder>".
inline QStringList WalkInterface(const ScratchFolder& folder) {
  using namespace std::chrono;
  // A fixed month: the month view's captions name it.
  WriteSettingsFile(folder, TSettings::Defaults(2026y / January / 1));
  TInterfaceTexts texts;
  auto walkModal = [&texts](const char* root, const std::function<void()>& open) {
    if (!WalkModal(texts, QString::fromLatin1(root), open))
      texts.Add(QString::fromLatin1(root), QStringLiteral("error"), QStringLiteral("did not open"));
  };
  TForm1 form(folder.Location());
  auto action = [&form](const char* name) { return Control<QAction>(form, name); };
  auto button = [&form](const char* name) { return Control<QAbstractButton>(form, name); };

  // What is told before there is a picture.
  walkModal("noPictureMessage", [&] { action("drawAction")->trigger(); });
  // A timer already on would be turned off: the walk leaves it alone.
  if (action("wallpaperTimerAction")->isChecked())
    texts.Add(QStringLiteral("wallpaperTimerMessage"), QStringLiteral("error"), QStringLiteral("the timer is on"));
  else
    walkModal("wallpaperTimerMessage", [&] { action("wallpaperTimerAction")->trigger(); });
  Control<QCheckBox>(form, "otherMonth")->setChecked(true);
  walkModal("dateError", [&] { Control<TDragEdit>(form, "yearField")->setText(QStringLiteral("10000")); });
  Control<TDragEdit>(form, "yearField")->setText(QStringLiteral("2026"));

  // A drawing that runs past a small picture, which the status line tells.
  form.LoadPicture(WriteGradientBmp(folder, "walk.bmp", 80, 60));
  auto* pages = Control<QTabWidget>(form, "pages");
  pages->setCurrentWidget(Control<QWidget>(form, "memoPage"));
  walkModal("noMemoMessage", [&] { action("drawAction")->trigger(); });
  pages->setCurrentIndex(0);
  action("drawAction")->trigger();
  form.Preview().ZoomIn();
  texts.AddWindow(QStringLiteral("mainWindow"), form);
  texts.AddWindow(QStringLiteral("preview"), form.Preview());

  walkModal("aboutBox", [&] { action("aboutAction")->trigger(); });
  walkModal("holidayEditor", [&] { button("editHolidaysButton")->click(); });
  walkModal("scheduleEditor", [&] { button("editSchedulesButton")->click(); });
  walkModal("fontDialog", [&] { button("calendarFontButton")->click(); });
  Control<QCheckBox>(form, "rokuyo")->setChecked(true);
  walkModal("kyurekiDialog", [&] { button("kyurekiButton")->click(); });
  walkModal("colorDialog", [&] { Control<TColorPanel>(form, "weekdayColor")->Click(); });
  walkModal("jpegOptions", [&] {
    AnswerSaveDialogWith(folder.File("walk.jpeg"), TSavePictureDialog::kJpeg);
    action("saveAsAction")->trigger();
  });
  walkModal("overwriteQuestion", [&] {
    AnswerSaveDialogWith(folder.File("walk.bmp"), TSavePictureDialog::kBmp);
    action("saveAsAction")->trigger();
  });
  walkModal("unsavedDrawingQuestion", [&] { form.close(); });
  // Told in the other language, the one chosen.
  const bool japanese = InterfaceLanguage() == TLanguage::Japanese;
  walkModal("languageChangeNote",
            [&] { action(japanese ? "languageEnglishAction" : "languageJapaneseAction")->trigger(); });

  QStringList lines = texts.Lines();
  const QString place = QString::fromStdString(folder.Path().string());
  // The machine's memory, which the about box shows, differs from machine to machine.
  static const QRegularExpression memory(QStringLiteral("(lblMemory\\ttext\\t.*?)[0-9][0-9,]*"));
  for (QString& line : lines) line.replace(place, QStringLiteral("<folder>")).replace(memory, QStringLiteral("\\1N"));
  return lines;
}

}  // namespace koyomaru::testing
