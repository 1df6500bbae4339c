#pragma once
// The recent-files menu: a most-recently-used list of paths shown as
// numbered items after a separator of an existing Qt menu.  It keeps no
// file: the owner hands it the stored list at start and takes History()
// back to store it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QWidget;

namespace koyomaru {

// Most recent first, at most kMaxCount entries.  Paths compare exactly:
// on Linux "/p/a.jpg" and "/p/A.jpg" are two files.
class THistoryList {
 public:
  static constexpr int kMaxCount = 32;

  // A re-added entry moves to the top instead of appearing twice; a new
  // one goes to the top and the oldest beyond kMaxCount drop off.
  void Add(const QString& entry);
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  const QString& operator[](int index) const { return items_[index]; }
  const QStringList& Items() const { return items_; }

 private:
  QStringList items_;
};

class THistoryMenu : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDefaultHistoryNum = 8;

  // The entries go after `separator`, in the menu that holds it.
  explicit THistoryMenu(QAction* separator, QObject* parent = nullptr);
  ~THistoryMenu() override;

  int HistoryNum() const { return historyNum_; }
  // Shows at most this many; at most THistoryList::kMaxCount.
  void SetHistoryNum(int num);

  // Replaces the list by `files`, most recent first; repeated paths merge.
  void SetHistory(const QStringList& files);
  // Adds a non-empty path by the most-recently-used rule and rebuilds the
  // menu items.
  void AddHistory(const QString& path);
  const THistoryList& History() const { return list_; }
  // Width of the numbered caption prefix of the last rebuild; 0 before one.
  int PrefixWidth() const { return prefixWidth_; }

 signals:
  // An entry was chosen; it then moves to the top of the list.
  void historySelected(const QString& fileName);

 private:
  void RebuildItems();
  void RemoveAddedItems();
  QWidget* SeparatorMenu() const;
  void ItemChosen(QAction* item);

  THistoryList list_;
  int historyNum_ = kDefaultHistoryNum;
  QPointer<QAction> separator_;
  // The items the last rebuild added, their own separator included, and
  // the menu they went into, so that they can be removed from there again.
  QList<QPointer<QAction>> added_;
  QPointer<QWidget> addedTo_;
  int prefixWidth_ = 0;
};

}  // namespace koyomaru
