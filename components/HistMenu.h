#pragma once
// The recent-files menu: a most-recently-used list of paths shown as
// numbered items in an existing Qt menu and kept in the settings file.
//
// Properties are getter/setter pairs named like the component's properties
// (Active / SetActive ...).  The event is a public handler slot,
// `OnHistorySelected`, that the owner assigns; an unset handler is not
// called.  Like every component of the windows, the menu is first loading:
// setters only record their values until Loaded() runs, which carries out
// the declared activation.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <stdexcept>

class QAction;
class QMenu;
class QWidget;

namespace koyomaru {

// Activation without a target menu item: "ターゲットが指定されていません".
class EHistoryMenuError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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

  // The list is kept in `iniFile`; by default the executable's full path
  // with ".ini", the file the settings store uses beside the program.
  explicit THistoryMenu(QObject* parent = nullptr);
  ~THistoryMenu() override;

  bool Active() const { return active_; }
  // Run time: activation loads the list and shows it (throws
  // EHistoryMenuError without a target); deactivation saves it and
  // removes the items.  Errors of the settings file propagate.
  void SetActive(bool active);
  int HistoryNum() const { return historyNum_; }
  // Stores at most THistoryList::kMaxCount.
  void SetHistoryNum(int num);
  QAction* TargetMenuItem() const { return target_; }
  void SetTargetMenuItem(QAction* item);
  const QString& KeyName() const { return keyName_; }
  void SetKeyName(const QString& name) { keyName_ = name; }
  const QString& SectionName() const { return sectionName_; }
  void SetSectionName(const QString& name) { sectionName_ = name; }
  const std::filesystem::path& IniFile() const { return iniFile_; }
  void SetIniFile(const std::filesystem::path& file) { iniFile_ = file; }

  // Ends the loading state and carries out a recorded activation.
  void Loaded();

  // Adds a non-empty path by the most-recently-used rule and rebuilds the
  // menu items.
  void AddHistory(const QString& path);
  const THistoryList& History() const { return list_; }
  // Width of the numbered caption prefix of the last rebuild; 0 before one.
  int PrefixWidth() const { return prefixWidth_; }

  std::function<void(const QString& FileName)> OnHistorySelected;

 private:
  enum class TPlacement { TopLevel, Separator, Submenu };

  void Activate();
  void Deactivate();
  void LoadHistory();
  void SaveHistory() const;
  void RebuildItems();
  void RemoveAddedItems();
  QMenu* EntriesMenu();
  QWidget* TargetParent() const;
  void ItemChosen(QAction* item);
  void TargetDestroyed();

  THistoryList list_;
  bool loading_ = true;
  bool active_ = false;
  bool numbered_ = true;
  int historyNum_ = kDefaultHistoryNum;
  QPointer<QAction> target_;
  TPlacement placement_ = TPlacement::Submenu;
  QString keyName_;
  QString sectionName_ = QStringLiteral("History");
  std::filesystem::path iniFile_;
  // The items the last rebuild added, separator included, and the menu
  // they went into, so that they can be removed from there again.
  QList<QPointer<QAction>> added_;
  QPointer<QWidget> addedTo_;
  int prefixWidth_ = 0;
};

}  // namespace koyomaru
