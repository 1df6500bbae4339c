#include "components/HistMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "components/IniGT.h"

namespace koyomaru {

namespace {

const char* const kNoTarget = "ターゲットが指定されていません";

std::string Utf8(const QString& text) { return text.toStdString(); }

std::string EntryKey(int index) { return "H" + std::to_string(index); }

// Qt reads "&" as a mnemonic mark; doubled it shows as itself.
QString MenuText(QString path) { return path.replace(QLatin1Char('&'), QLatin1String("&&")); }

int DigitCount(int n) { return static_cast<int>(QString::number(n).size()); }

}  // namespace

void THistoryList::Add(const QString& entry) {
  // Exact comparison: only an identical path is the same file here.
  const qsizetype found = items_.indexOf(entry);
  if (found >= 0) {
    items_.move(found, 0);
    return;
  }
  items_.prepend(entry);
  while (items_.size() > kMaxCount) items_.removeLast();
}

THistoryMenu::THistoryMenu(QObject* parent) : QObject(parent) {
  std::filesystem::path exe = ExecutablePath();
  iniFile_ = exe.empty() ? std::filesystem::path("koyomaru.ini") : exe.replace_extension(".ini");
}

THistoryMenu::~THistoryMenu() {
  if (active_ && !loading_) {
    // The program saves its history here when it exits; a destructor cannot
    // pass an error on, and the settings file reports its own failures when
    // the main window writes it.
    try {
      SaveHistory();
    } catch (const std::exception&) {
    }
  }
  // Items without their menu behind them would do nothing when chosen.
  RemoveAddedItems();
}

void THistoryMenu::SetActive(bool active) {
  if (loading_) {
    active_ = active;
    return;
  }
  if (active == active_) return;
  if (active) {
    Activate();
  } else {
    Deactivate();
  }
}

void THistoryMenu::SetHistoryNum(int num) {
  historyNum_ = std::min(num, THistoryList::kMaxCount);
  RebuildItems();
}

void THistoryMenu::SetTargetMenuItem(QAction* item) {
  if (item == target_) return;
  if (!item) {
    if (active_ && !loading_) Deactivate();
    target_ = nullptr;
    return;
  }
  if (target_) disconnect(target_, nullptr, this, nullptr);
  target_ = item;
  connect(item, &QObject::destroyed, this, &THistoryMenu::TargetDestroyed);
  if (qobject_cast<QMenuBar*>(TargetParent())) {
    placement_ = TPlacement::TopLevel;
  } else if (item->isSeparator()) {
    placement_ = TPlacement::Separator;
  } else {
    placement_ = TPlacement::Submenu;
  }
}

void THistoryMenu::Loaded() {
  if (!loading_) return;
  loading_ = false;
  if (active_) {
    active_ = false;
    Activate();
  }
}

void THistoryMenu::AddHistory(const QString& path) {
  if (path.isEmpty()) return;
  list_.Add(path);
  RebuildItems();
}

void THistoryMenu::Activate() {
  RemoveAddedItems();
  LoadHistory();
  if (!target_) {
    active_ = false;
    throw EHistoryMenuError(kNoTarget);
  }
  active_ = true;
  RebuildItems();
}

void THistoryMenu::Deactivate() {
  active_ = false;
  SaveHistory();
  RemoveAddedItems();
}

void THistoryMenu::TargetDestroyed() {
  // Only the reference goes; the list is saved when the menu is deactivated.
  target_ = nullptr;
}

void THistoryMenu::LoadHistory() {
  list_.Clear();
  TIniGT ini;
  ini.SetFileName(iniFile_.string());
  const std::string section = Utf8(sectionName_);
  ini.Snapshot([&](const TIniGT& store) {
    // A damaged count must not make us read thousands of millions of keys;
    // only the first entries survive in the list anyway.
    const int count = std::clamp(store.ReadInteger(section, "Count", 0), 0, kIniMaxListItems);
    for (int i = count - 1; i >= 0; --i) list_.Add(QString::fromStdString(store.ReadString(section, EntryKey(i), "BUG")));
  });
}

void THistoryMenu::SaveHistory() const {
  TIniGT ini;
  ini.SetFileName(iniFile_.string());
  const std::string section = Utf8(sectionName_);
  ini.Update([&](TIniGT& store) {
    store.WriteInteger(section, "Count", list_.Count());
    for (int i = 0; i < list_.Count(); ++i) store.WriteString(section, EntryKey(i), Utf8(list_[i]));
  });
}

QWidget* THistoryMenu::TargetParent() const {
  if (!target_) return nullptr;
  for (QObject* holder : target_->associatedObjects()) {
    if (auto* menu = qobject_cast<QMenu*>(holder)) return menu;
    if (auto* bar = qobject_cast<QMenuBar*>(holder)) return bar;
  }
  return nullptr;
}

QMenu* THistoryMenu::EntriesMenu() {
  if (auto* menu = target_->menu<QMenu*>()) return menu;
  // An item without children becomes a submenu, as a menu item that is
  // given children does.
  auto* menu = new QMenu(TargetParent());
  target_->setMenu(menu);
  return menu;
}

void THistoryMenu::RemoveAddedItems() {
  for (const QPointer<QAction>& action : std::as_const(added_)) {
    if (!action) continue;
    if (addedTo_) addedTo_->removeAction(action);
    // Later: the item removed may be the one whose click is being handled.
    action->deleteLater();
  }
  added_.clear();
  addedTo_ = nullptr;
}

void THistoryMenu::RebuildItems() {
  RemoveAddedItems();
  // Only an active menu shows its list.
  if (!active_ || loading_ || !target_ || historyNum_ < 1 || list_.Count() == 0) return;
  const int shown = std::min(list_.Count(), historyNum_);

  QWidget* menu = nullptr;
  QAction* before = nullptr;  // entries go before it; null appends
  if (placement_ == TPlacement::Separator) {
    menu = TargetParent();
    if (!menu) return;
    const QList<QAction*> siblings = menu->actions();
    const qsizetype at = siblings.indexOf(target_) + 1;
    QAction* next = at < siblings.size() ? siblings[at] : nullptr;
    before = new QAction(menu);
    before->setSeparator(true);
    menu->insertAction(next, before);
    added_.append(before);
  } else {
    QMenu* entries = EntriesMenu();
    menu = entries;
    if (placement_ == TPlacement::TopLevel && !entries->actions().isEmpty()) added_.append(entries->addSeparator());
  }
  addedTo_ = menu;

  prefixWidth_ = numbered_ ? DigitCount(shown - 1) + 2 : 0;
  for (int i = 0; i < shown; ++i) {
    QString caption = MenuText(list_[i]);
    if (numbered_) caption.prepend(QStringLiteral("&%1 ").arg(i).rightJustified(prefixWidth_, QLatin1Char(' ')));
    auto* item = new QAction(caption, menu);
    // The path itself travels with the item, so that nothing of it is lost
    // to the caption's markup.
    item->setData(list_[i]);
    connect(item, &QAction::triggered, this, [this, item] { ItemChosen(item); });
    menu->insertAction(before, item);
    added_.append(item);
  }
}

void THistoryMenu::ItemChosen(QAction* item) {
  if (!OnHistorySelected) return;
  const QString fileName = item->data().toString();
  OnHistorySelected(fileName);
  AddHistory(fileName);
}

}  // namespace koyomaru
