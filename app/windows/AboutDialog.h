#pragma once
// The about box: the component that holds its texts and the form that
// shows them with the machine's memory.

#include <QDialog>
#include <QString>
#include <QtGlobal>
#include <cstdint>

class QLabel;
class QPushButton;

namespace koyomaru {

// The texts as set; the box shows each in the interface's language when the
// translation file has it, so that a caption set by hand passes unchanged.
struct TAboutDialog {
  QString Caption = QStringLiteral(QT_TRANSLATE_NOOP("koyomaru::TdlgAbout", "Koyomaruのバージョン情報"));
  QString Title = QStringLiteral("Koyomaru");
  QString Version = QStringLiteral("Version 0.7");
  QString Year = QStringLiteral("1997-2026");
  QString Comment;

  // Shows the box modally, centred over `owner`; returns when it closes.
  void Execute(QWidget* owner) const;
};

// "Physical Memory Aviailable to Windows: 523,712 KB" for 536,281,088 bytes
// (under Japanese; English says it in its own words).
QString MemoryLine(std::uint64_t totalBytes);
// The machine's total physical memory in bytes.
std::uint64_t TotalPhysicalMemory();

class TdlgAbout : public QDialog {
  Q_OBJECT

 public:
  TdlgAbout(const TAboutDialog& texts, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QLabel* lblMemory;
  QPushButton* Button1;
};

}  // namespace koyomaru
