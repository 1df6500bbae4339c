#include "app/windows/AboutDialog.h"

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <cmath>

#include "app/windows/WindowHelpers.h"
#include "pictures/BitmapCanvas.h"

namespace koyomaru {

namespace {

// The pattern "#,###": thousands separated by commas, no decimals.
QString Thousands(std::uint64_t value) {
  QString digits = QString::number(value);
  // Commas go in from the right at every third digit, stopping before the front: 1234567 takes one
  // at index 4 and then one at index 1, giving "1,234,567"; 999 takes none.
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
  return digits;
}

// A text of the component as the box shows it: translated when the
// translation file knows it, else as it was set.
QString Shown(const QString& text) {
  // An empty text is handed back without a lookup; any other text is looked up as UTF-8 under the
  // dialog's translation context.
  return text.isEmpty() ? text : QCoreApplication::translate("koyomaru::TdlgAbout", text.toUtf8().constData());
}

}  // namespace

QString MemoryLine(std::uint64_t totalBytes) {
  // Rounded to the nearest kilobyte, not cut off: 1536 bytes is 1.5 KB and shows as 2.
  const auto kilobytes = static_cast<std::uint64_t>(std::llround(static_cast<double>(totalBytes) / 1024.0));
  return QCoreApplication::translate("koyomaru::TdlgAbout", "Physical Memory Aviailable to Windows: %1 KB")
      .arg(Thousands(kilobytes));
}

std::uint64_t TotalPhysicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 when the query fails, so the box then shows 0 KB instead of multiplying
  // negative numbers.
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

void TAboutDialog::Execute(QWidget* owner) const {
  TdlgAbout form(*this, owner);
  ShowCentered(form, owner);
}

TdlgAbout::TdlgAbout(const TAboutDialog& texts, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgAbout"));
  setWindowTitle(Shown(texts.Caption));
  setFont(QFont(FontFamilyFor("MS UI Gothic"), font().pointSize()));
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);

  auto* Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAccessibleName(tr("アイコン"));
  // The application's window icon when one is set, otherwise the style's computer icon, drawn at
  // 32 by 32 pixels.
  const QIcon icon =
      QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : QApplication::windowIcon();
  Image1->setPixmap(icon.pixmap(32, 32));
  auto label = [this](const char* name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    return l;
  };
  QLabel* lblTitle = label("lblTitle", Shown(texts.Title));
  QFont titleFont = lblTitle->font();
  titleFont.setBold(true);
  titleFont.setPixelSize(21);
  lblTitle->setFont(titleFont);
  QLabel* lblVersion = label("lblVersion", Shown(texts.Version));
  QLabel* lblYear = label("lblYear", QStringLiteral("Copyright (C) ") + texts.Year);
  lblYear->setAlignment(Qt::AlignRight);
  // Left empty here; showEvent fills it each time the box appears, so the figure is read at show
  // time.
  lblMemory = label("lblMemory", QString());
  QFont small = lblMemory->font();
  // Two points smaller than the dialog's font, but never below 6.
  small.setPointSize(std::max(6, small.pointSize() - 2));
  lblMemory->setFont(small);
  QPalette grey = lblMemory->palette();
  grey.setColor(QPalette::WindowText, Qt::gray);
  lblMemory->setPalette(grey);
  lblMemory->setAlignment(Qt::AlignRight);
  Button1 = new QPushButton(tr("ok"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  QFont bold = Button1->font();
  bold.setBold(true);
  Button1->setFont(bold);
  Button1->setDefault(true);

  auto* grid = new QGridLayout(this);
  // The icon spans the title and version rows. Column 1 alone stretches, so extra width goes to
  // the texts and OK stays at the right.
  grid->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(lblTitle, 0, 1);
  grid->addWidget(lblVersion, 1, 1);
  grid->addWidget(Button1, 0, 2, Qt::AlignRight);
  grid->addWidget(lblYear, 2, 1, 1, 2);
  grid->addWidget(lblMemory, 3, 0, 1, 3);
  // The comment row is added only when a comment is set, so an empty comment leaves no blank row.
  if (!texts.Comment.isEmpty()) grid->addWidget(label("lblComment", Shown(texts.Comment)), 4, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  setMinimumWidth(400);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TdlgAbout::showEvent(QShowEvent* event) {
  lblMemory->setText(MemoryLine(TotalPhysicalMemory()));
  QDialog::showEvent(event);
}

void TdlgAbout::mousePressEvent(QMouseEvent* event) {
  // A click anywhere on the box moves the focus back to OK before the dialog handles the click.
  Button1->setFocus();
  QDialog::mousePressEvent(event);
}

}  // namespace koyomaru
