// The font dialog: who holds bold and italic, and the keys pressed inside
// the embedded chooser.
#include <QCheckBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include "app/windows/FontDialog.h"

using namespace koyomaru;

namespace {

// DejaVu Sans has real bold and oblique faces; the IPA Gothic has only one.
const char* const kStyledFace = "DejaVu Sans";
const char* const kPlainFace = "IPAGothic";
// The name stored by the Windows program, drawn with the IPA P Gothic.
const char* const kWindowsFace = "ＭＳ Ｐゴシック";

// The face's name as Qt lists it: under a Japanese fontconfig language the
// IPA faces are listed by their Japanese names ("IPAゴシック").
QString Listed(const QString& face) { return QFontInfo(QFont(face)).family(); }

QCheckBox& Box(TFontDialog& dialog, const char* name) {
  return *dialog.findChild<QCheckBox*>(QString::fromLatin1(name));
}

// The chooser's part that its label (Font, Font style, Size) points at.
QWidget* ChooserPart(TFontDialog& dialog, const QString& caption) {
  for (QLabel* label : dialog.Chooser().findChildren<QLabel*>())
    if (label->text().remove(QLatin1Char('&')) == caption) return label->buddy();
  return nullptr;
}

// As a click on a row of the face or the style list.
void SelectRow(TFontDialog& dialog, const QString& list, const QString& row) {
  auto* view = qobject_cast<QListView*>(ChooserPart(dialog, list));
  QVERIFY(view);
  const QModelIndexList found =
      view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, row, 1, Qt::MatchExactly);
  QVERIFY(!found.isEmpty());
  view->setCurrentIndex(found.first());
}

}  // namespace

class FontDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // A face that is not installed resolves to a stand-in of another name.
    if (Listed(kStyledFace) != QLatin1String(kStyledFace) || !Listed(kPlainFace).startsWith(QLatin1String("IPA")) ||
        !Listed(QStringLiteral("IPAPGothic")).startsWith(QLatin1String("IPA")))
      QSKIP("needs fonts-dejavu-core and fonts-ipafont-gothic");
  }

  // One control holds each style bit: the check box, whatever the chooser's
  // style list showed before.
  void checkBoxDecidesTheStyle_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("expected");
    QTest::newRow("bold face unticked") << kStyledFace << int(fsBold) << "chkBold" << false << 0;
    QTest::newRow("bold italic face, bold unticked")
        << kStyledFace << (fsBold | fsItalic) << "chkBold" << false << int(fsItalic);
    QTest::newRow("oblique face unticked") << kStyledFace << int(fsItalic) << "chkItalic" << false << 0;
    QTest::newRow("book face ticked") << kStyledFace << 0 << "chkBold" << true << int(fsBold);
    QTest::newRow("face without bold ticked") << kPlainFace << 0 << "chkBold" << true << int(fsBold);
    QTest::newRow("underline kept") << kStyledFace << (fsBold | fsUnderline) << "chkBold" << false << int(fsUnderline);
  }
  void checkBoxDecidesTheStyle() {
    QFETCH(QString, face);
    QFETCH(int, style);
    QFETCH(QString, box);
    QFETCH(bool, ticked);
    QFETCH(int, expected);
    TFontDialog dialog(TFont{face.toStdString(), 12, clWindowText, style});
    dialog.show();
    QCheckBox& check = Box(dialog, box.toLatin1().constData());
    QCOMPARE(check.isChecked(), !ticked);
    check.click();
    QCOMPARE(check.isChecked(), ticked);
    QCOMPARE(dialog.Font().Style, expected);
    if (face == QLatin1String(kStyledFace)) {  // the style list shows the face that will be drawn
      const QFont shown = dialog.Chooser().currentFont();
      QCOMPARE(shown.bold(), bool(expected & fsBold));
      QCOMPARE(shown.italic(), bool(expected & fsItalic));
    }
  }

  // Picking a style in the list ticks or unticks the boxes.
  void styleListSetsTheBoxes() {
    TFontDialog dialog(TFont{kStyledFace, 12, clWindowText, 0});
    dialog.show();
    SelectRow(dialog, QStringLiteral("Font style"), QStringLiteral("Bold Oblique"));
    QVERIFY(Box(dialog, "chkBold").isChecked());
    QVERIFY(Box(dialog, "chkItalic").isChecked());
    QCOMPARE(dialog.Font().Style, fsBold | fsItalic);
    SelectRow(dialog, QStringLiteral("Font style"), QStringLiteral("Book"));
    QVERIFY(!Box(dialog, "chkBold").isChecked());
    QVERIFY(!Box(dialog, "chkItalic").isChecked());
    QCOMPARE(dialog.Font().Style, 0);
  }

  // Choosing another face keeps the boxes, and the new face's style row
  // follows them.  A face without a bold of its own (the IPA Gothic) lists
  // only its one style; bold stays, and the text engine draws it thickened.
  void otherFaceKeepsTheBoxes_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("faces");
    QTest::addColumn<QString>("shown");
    QTest::newRow("bold through a face without bold")
        << kStyledFace << int(fsBold) << QStringList{kPlainFace, kStyledFace} << "Bold";
    QTest::newRow("italic to oblique") << "DejaVu Serif" << int(fsItalic) << QStringList{kStyledFace} << "Oblique";
    QTest::newRow("plain through a face without bold")
        << "DejaVu Serif" << 0 << QStringList{kPlainFace, kStyledFace} << "Book";
    QTest::newRow("bold italic to the serif")
        << kPlainFace << (fsBold | fsItalic) << QStringList{"DejaVu Serif"} << "Bold Italic";
  }
  void otherFaceKeepsTheBoxes() {
    QFETCH(QString, face);
    QFETCH(int, style);
    QFETCH(QStringList, faces);
    QFETCH(QString, shown);
    TFontDialog dialog(TFont{face.toStdString(), 12, clWindowText, style});
    dialog.show();
    for (const QString& name : faces) {
      const QString other = Listed(name);
      SelectRow(dialog, QStringLiteral("Font"), other);
      QCOMPARE(dialog.Chooser().currentFont().family(), other);
      QCOMPARE(Box(dialog, "chkBold").isChecked(), bool(style & fsBold));
      QCOMPARE(Box(dialog, "chkItalic").isChecked(), bool(style & fsItalic));
      QCOMPARE(dialog.Font().Style, style);
      QCOMPARE(dialog.Font().Name, other.toStdString());
    }
    QTRY_COMPARE(dialog.Chooser().currentFont().styleName(), shown);
    QCOMPARE(dialog.Font().Style, style);
  }

  // Opened and confirmed untouched, the dialog gives back what it was given,
  // on the style row of the face that draws it: the chooser's own guess put
  // a plain DejaVu Sans on its "Oblique" row, and a face listed by its
  // Japanese name lost the row and came back renamed.
  void untouchedFontComesBack_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("style");
    for (const char* face : {kStyledFace, kPlainFace, kWindowsFace}) {
      QTest::addRow("%s plain", face) << face << 0;
      QTest::addRow("%s bold", face) << face << int(fsBold);
      QTest::addRow("%s italic", face) << face << int(fsItalic);
      QTest::addRow("%s bold italic struck", face) << face << (fsBold | fsItalic | fsStrikeOut);
    }
  }
  void untouchedFontComesBack() {
    QFETCH(QString, face);
    QFETCH(int, style);
    const TFont original{face.toStdString(), 12, 0x123456, style};
    TFontDialog dialog(original);
    dialog.show();
    QCOMPARE(dialog.Font(), original);
    QFont drawn(Listed(face == QString::fromUtf8(kWindowsFace) ? QStringLiteral("IPAPGothic") : face));
    drawn.setBold(style & fsBold);
    drawn.setItalic(style & fsItalic);
    QCOMPARE(dialog.Chooser().currentFont().family(), drawn.family());
    auto* styles = qobject_cast<QListView*>(ChooserPart(dialog, QStringLiteral("Font style")));
    QVERIFY(styles);
    QCOMPARE(styles->currentIndex().data().toString(), QFontInfo(drawn).styleName());
    if (face == QLatin1String(kStyledFace)) {
      const QFont shown = dialog.Chooser().currentFont();
      QCOMPARE(shown.bold(), bool(style & fsBold));
      QCOMPARE(shown.italic(), bool(style & fsItalic));
    }
  }

  // Return and Escape inside the chooser answer the outer dialog, and the
  // chooser stays in it.
  void keysInTheChooser_data() {
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    const int ok = QDialog::Accepted;
    const int cancel = QDialog::Rejected;
    for (const char* part : {"Font", "Font style", "Size"}) {
      QTest::addRow("Return in %s", part) << part << int(Qt::Key_Return) << ok;
      QTest::addRow("Enter in %s", part) << part << int(Qt::Key_Enter) << ok;
      QTest::addRow("Escape in %s", part) << part << int(Qt::Key_Escape) << cancel;
    }
  }
  void keysInTheChooser() {
    QFETCH(QString, part);
    QFETCH(int, key);
    QFETCH(int, result);
    const TFont original{kStyledFace, 12, clWindowText, fsBold};
    TFontDialog dialog(original);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QWidget* target = ChooserPart(dialog, part);
    QVERIFY(target);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(target, Qt::Key(key), modifiers);
    QVERIFY(dialog.isHidden());
    QCOMPARE(dialog.result(), result);
    QVERIFY(dialog.Chooser().isVisibleTo(&dialog));
    QCOMPARE(dialog.Font(), original);
  }
};

QTEST_MAIN(FontDialogTest)
#include "fontdialog_qtest.moc"
