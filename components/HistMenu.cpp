#include "components/HistMenu.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

namespace koyomaru {

namespace {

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

THistoryMenu::THistoryMenu(QAction* separator, QObject* parent) : QObject(parent), separator_(separator) {}

THistoryMenu::~THistoryMenu() {
  // Items without their menu behind them would do nothing when chosen.
  RemoveAddedItems();
}

void THistoryMenu::SetHistoryNum(int num) {
  historyNum_ = std::min(num, THistoryList::kMaxCount);
  RebuildItems();
}

void THistoryMenu::SetHistory(const QStringList& files) {
  list_.Clear();
  // Oldest first, so that the first path ends on top.
  for (auto it = files.crbegin(); it != files.crend(); ++it) list_.Add(*it);
  RebuildItems();
}

void THistoryMenu::AddHistory(const QString& path) {
  if (path.isEmpty()) return;
  list_.Add(path);
  RebuildItems();
}

QWidget* THistoryMenu::SeparatorMenu() const {
  if (!separator_) return nullptr;
  for (QObject* holder : separator_->associatedObjects())
    if (auto* menu = qobject_cast<QMenu*>(holder)) return menu;
  return nullptr;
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
  QWidget* menu = SeparatorMenu();
  if (!menu || historyNum_ < 1 || list_.Count() == 0) return;
  const int shown = std::min(list_.Count(), historyNum_);

  // The entries go between the separator and a new one of their own.
  const QList<QAction*> siblings = menu->actions();
  const qsizetype at = siblings.indexOf(separator_) + 1;
  QAction* next = at < siblings.size() ? siblings[at] : nullptr;
  auto* before = new QAction(menu);
  before->setSeparator(true);
  menu->insertAction(next, before);
  added_.append(before);
  addedTo_ = menu;

  prefixWidth_ = DigitCount(shown - 1) + 2;
  for (int i = 0; i < shown; ++i) {
    const QString caption =
        QStringLiteral("&%1 ").arg(i).rightJustified(prefixWidth_, QLatin1Char(' ')) + MenuText(list_[i]);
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
  const QString fileName = item->data().toString();
  emit historySelected(fileName);
  AddHistory(fileName);
}

}  // namespace koyomaru
