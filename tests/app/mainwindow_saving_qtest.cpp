// Save As and closing on the offscreen platform: the order of the dialogs,
// a cancel or failure at any step changing nothing, the typed extension,
// the proposed name and type, the remembered JPEG quality, and the
// question about a drawing not saved at closing.
#include <sys/resource.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <csignal>
#include <sstream>

#include "app/Batch.h"
#include "app/Settings.h"
#include "app/windows/JpegSave.h"
#include "app/windows/MainWindow.h"
#include "app/windows/PictureDialogs.h"
#include "app/windows/PreviewWindow.h"
#include "engine/FileIO.h"
#include "tests/support/WindowTestSupport.h"

using namespace koyomaru;
using namespace koyomaru::testing;

namespace {

using Answer = std::function<void(QWidget*)>;

// What a modal dialog asks, as the user tells them apart.
QString StepOf(QWidget* modal) {
  // The save dialog and the JPEG dialog are told apart by type; message boxes are told apart by
  // object name first, then by a fixed phrase in their text. Any other box counts as an error.
  if (qobject_cast<TSavePictureDialog*>(modal)) return QStringLiteral("name");
  if (qobject_cast<TdlgJpeg*>(modal)) return QStringLiteral("quality");
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    if (box->objectName() == QLatin1String("unsavedDrawingQuestion")) return QStringLiteral("close question");
    if (box->text().contains(QStringLiteral("このファイルはすでに存在します。"))) return QStringLiteral("overwrite");
    return QStringLiteral("error");
  }
  // Any other modal is recorded by its class name, so an unexpected dialog shows up by name in a
  // failed step comparison.
  return QString::fromLatin1(modal->metaObject()->className());
}

// Answers the modal dialogs as they come, in order, and records the steps
// they ask.  One more than scripted is recorded and rejected, so a wrong
// order fails the test instead of hanging it.
class ModalScript {
 public:
  explicit ModalScript(std::vector<Answer> answers) : answers_(std::move(answers)) {
    // Modal dialogs run their own event loop, so this timer still fires while SaveAs or close is
    // blocked inside one. Each tick answers at most one dialog.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      // A modal widget that is not shown yet is skipped until a later tick, so it is answered only
      // once it is visible.
      if (!modal || !modal->isVisible()) return;
      steps_ << StepOf(modal);
      if (next_ < answers_.size())
        answers_[next_++](modal);
      else
        static_cast<QDialog*>(modal)->reject();
    });
    // The timer belongs to the script, so answering stops when the script is destroyed. Tests put
    // a script in braces to end it before the next checks.
    timer_.start(5);
  }
  const QStringList& Steps() const { return steps_; }

 private:
  QTimer timer_;
  std::vector<Answer> answers_;
  // This is the index of the next scripted answer. Steps_ gains one entry on each tick that finds
  // a visible modal, including the extra ones that are rejected.
  std::size_t next_ = 0;
  QStringList steps_;
};

// Types `file` with type `type` chosen in the save dialog and saves.
Answer Name(const QString& file, int type) {
  return [file, type](QWidget* modal) {
    auto* dialog = qobject_cast<TSavePictureDialog*>(modal);
    QVERIFY(dialog);
    // The type is taken as 1-based, so type 1 selects the first name filter. An index out of range
    // gives an empty filter through value().
    dialog->selectNameFilter(dialog->nameFilters().value(type - 1));
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept, as the Save button
  };
}

Answer Reject() {
  return [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); };
}

// Keeps what the save dialog proposes, then cancels it.
Answer ReadProposal(QString* name, int* type) {
  return [name, type](QWidget* modal) {
    auto* dialog = qobject_cast<TSavePictureDialog*>(modal);
    QVERIFY(dialog);
    *name = dialog->selectedFiles().value(0);
    *type = dialog->FilterIndex();
    dialog->reject();
  };
}

Answer Press(QMessageBox::StandardButton button, QString* caption = nullptr) {
  return [button, caption](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    QVERIFY(box);
    // The caption is read before the click, because clicking closes the box.
    if (caption) *caption = box->button(button)->text();
    box->button(button)->click();
  };
}

// Keeps the quality setting the JPEG dialog opened at, sets `setting`
// (none when negative) and presses OK, or cancels when `ok` is false.
Answer Quality(QString* opened, int setting = -1, bool ok = true) {
  return [opened, setting, ok](QWidget* modal) {
    auto* dialog = qobject_cast<TdlgJpeg*>(modal);
    QVERIFY(dialog);
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("qualityField"));
    if (opened) *opened = field->text();
    // A negative setting leaves the field as it opened, so the dialog is accepted with its
    // proposed quality.
    if (setting >= 0) field->setText(QString::number(setting));
    ok ? dialog->accept() : dialog->reject();
  };
}

std::string FileBytes(const QString& name) {
  // The bytes are copied into a std::string so tests can use starts_with and compare whole files
  // with ==.
  auto bytes = ReadFileBytes(name.toStdString());
  return std::string(bytes.begin(), bytes.end());
}

// `picture` converted by the batch mode to the type `out` names.
QString Converted(const QString& picture, const QString& out, int quality = 90) {
  std::ostringstream stdOut, stdErr;
  // A failed conversion aborts the whole test program through qFatal and prints the batch's error
  // text. The path is returned so the call can be nested, as in FileBytes(Converted(...)).
  const int status = RunBatch(
      {"--convert", picture.toStdString(), out.toStdString(), "--quality", std::to_string(quality)}, stdOut, stdErr);
  if (status != 0) qFatal("conversion failed: %s", stdErr.str().c_str());
  return out;
}

}  // namespace

class MainWindowSavingTest : public QObject {
  Q_OBJECT

 private:
  // The action runs synchronously. Every dialog it opens blocks here until a ModalScript answers
  // it, so each script is built before the command is run.
  static void Run(TForm1& form, const char* caption) { Command(form, QString::fromUtf8(caption))->trigger(); }
  static void Draw(TForm1& form) { Run(form, "描画"); }
  static void SaveAs(TForm1& form) { Run(form, "名前を付けて保存(&A)..."); }

 private slots:
  void saveAsAsksNameThenOverwriteThenQuality() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 64, 48));
    Draw(form);
    // This file holds BMP bytes under a .jpg name, only so that a file already exists there and
    // the overwrite question appears.
    const QString target = WriteGradientBmp(folder, "old.jpg", 8, 8);
    ModalScript script({Name(target, TSavePictureDialog::kJpeg), Press(QMessageBox::Ok), Quality(nullptr)});
    SaveAs(form);
    QCOMPARE(script.Steps(), QStringList({"name", "overwrite", "quality"}));
    // The target now starts with the JPEG start marker, so its BMP contents were replaced.
    QVERIFY(FileBytes(target).starts_with("\xFF\xD8"));
  }

  // Whatever step gives up, or a write that fails, the working image and
  // the drawing stay; the next Draw then gives exactly one calendar.
  void giveUpOrFailureChangesNothing_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("answered");  // steps answered before the one that gives up
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("name cancelled") << "old.jpg" << 0 << QStringList({"name"});
    QTest::newRow("overwrite cancelled") << "old.jpg" << 1 << QStringList({"name", "overwrite"});
    // The BMP type is chosen in these rows, yet the quality step appears because the typed .jpg
    // extension decides the format.
    QTest::newRow("quality cancelled") << "old.jpg" << 2 << QStringList({"name", "overwrite", "quality"});
    // new.bmp does not exist, so no overwrite question comes. The 4096-byte limit makes the write
    // fail, and the error box follows the name step.
    QTest::newRow("write failed") << "new.bmp" << 1 << QStringList({"name", "error"});
  }
  void giveUpOrFailureChangesNothing() {
    QFETCH(QString, target);
    QFETCH(int, answered);
    QFETCH(QStringList, steps);
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 300, 200));
    Draw(form);
    const TBitmap background = form.WorkingImage().Bitmap();
    const TBitmap once = form.Preview().Picture();
    // Without a visible drawing, the equality checks below could not tell a kept working image
    // from a changed one.
    QVERIFY(once != background);
    const QString file = folder.File(target.toStdString());
    // Only the rows with an existing target create it first, so existed is true for them and their
    // bytes must stay the same.
    if (target == QLatin1String("old.jpg")) WriteGradientBmp(folder, "old.jpg", 8, 8);
    const bool existed = QFileInfo::exists(file);
    const std::string before = existed ? FileBytes(file) : std::string();
    std::vector<Answer> answers = {Name(file, TSavePictureDialog::kBmp), Press(QMessageBox::Ok)};
    // The answers are truncated to the steps that go ahead. For example, "overwrite cancelled"
    // keeps only Name, and the Reject added next answers the overwrite box; "name cancelled" keeps
    // nothing.
    answers.resize(static_cast<std::size_t>(answered));
    // In the write-failure row the last answer is OK on the error box, not a cancel.
    answers.push_back(target == QLatin1String("new.bmp") ? Press(QMessageBox::Ok) : Reject());
    {
      // Far below the picture's 180,000 bytes.
      std::optional<TFileSizeLimit> limit;
      // The limit is emplaced only for the write-failure row. It is destroyed with the block,
      // before the checks and the second Draw below.
      if (target == QLatin1String("new.bmp")) limit.emplace(4096);
      ModalScript script(answers);
      SaveAs(form);
      QCOMPARE(script.Steps(), steps);
    }
    QCOMPARE(form.WorkingImage().Bitmap(), background);
    QCOMPARE(form.Preview().Picture(), once);
    // The preview title still names the opened picture, so a save that was given up or failed does
    // not rename the session.
    QCOMPARE(form.Preview().windowTitle(), QStringLiteral("p.bmp - プレビュー"));
    QCOMPARE(QFileInfo::exists(file), existed);
    if (existed) QCOMPARE(FileBytes(file), before);
    Draw(form);
    // A second Draw equal to the first shows that drawing starts again from the unchanged
    // background, not from the drawn picture.
    QCOMPARE(form.Preview().Picture(), once);
  }

  // A written file commits the drawing: then the working image is it.
  void writtenSaveCommitsTheDrawing() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 300, 200));
    Draw(form);
    const TBitmap drawn = form.Preview().Picture();
    // The BMP type is chosen but out.png is typed. The check below expects the PNG signature, so
    // the typed extension decides the format.
    ModalScript script({Name(folder.File("out.png"), TSavePictureDialog::kBmp)});
    SaveAs(form);
    QCOMPARE(script.Steps(), QStringList({"name"}));
    QVERIFY(FileBytes(folder.File("out.png")).starts_with("\x89PNG"));
    // The working image now equals the drawn picture, so a later Draw would draw on top of it.
    QCOMPARE(form.WorkingImage().Bitmap(), drawn);
    QCOMPARE(form.Preview().Picture(), drawn);
  }

  void proposalIsThePicturesOwnTypeBesideIt_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<int>("type");
    QTest::newRow("jpeg photo") << "photo.jpg"
                                << "photo-koyomaru.jpg" << int(TSavePictureDialog::kJpeg);
    // The proposed name keeps the extension's case as written, here ".JPEG".
    QTest::newRow("JPEG photo") << "photo.JPEG"
                                << "photo-koyomaru.JPEG" << int(TSavePictureDialog::kJpeg);
    QTest::newRow("png") << "pic.png"
                         << "pic-koyomaru.png" << int(TSavePictureDialog::kPng);
    QTest::newRow("bmp") << "pic.bmp"
                         << "pic-koyomaru.bmp" << int(TSavePictureDialog::kBmp);
    // A type nothing writes proposes BMP, beside it all the same.
    QTest::newRow("icon") << "pic.ico"
                          << "pic.bmp" << int(TSavePictureDialog::kBmp);
  }
  void proposalIsThePicturesOwnTypeBesideIt() {
    QFETCH(QString, picture);
    QFETCH(QString, proposed);
    QFETCH(int, type);
    ScratchFolder folder;
    const QString bmp = WriteGradientBmp(folder, "source.bmp", 32, 32);
    const QString file = folder.File(picture.toStdString());
    // Each source picture is made in its own format: a BMP by copying, an icon through Qt's ICO
    // writer, and the rest by batch conversion chosen by extension.
    if (picture.endsWith(QLatin1String(".bmp")))
      QFile::copy(bmp, file);
    else if (picture.endsWith(QLatin1String(".ico")))
      QVERIFY(QImage(bmp).save(file, "ICO"));
    else
      Converted(bmp, file);
    TForm1 form(folder.Location());
    form.LoadPicture(file);
    // This check confirms the picture loaded, since an empty working image would make the proposal
    // meaningless.
    QVERIFY(!form.WorkingImage().Empty());
    QString name;
    int shown = 0;
    // ReadProposal cancels the dialog, so this save writes nothing.
    ModalScript script({ReadProposal(&name, &shown)});
    SaveAs(form);
    QCOMPARE(QFileInfo(name).fileName(), proposed);
    // The proposal sits in the same folder as the opened picture.
    QCOMPARE(QFileInfo(name).absolutePath(), QFileInfo(file).absolutePath());
    QCOMPARE(shown, type);
  }

  // After a save the proposal is the saved file, unless that is the picture
  // opened: saved over, it is still never proposed.
  void proposalFollowsTheSaveButNeverTheSource() {
    ScratchFolder folder;
    const QString picture = WriteGradientBmp(folder, "pic.bmp", 32, 32);
    TForm1 form(folder.Location());
    form.LoadPicture(picture);
    QString name;
    int type = 0;
    {
      // One script serves both saves. The first writes out.png and the second reads the new
      // proposal, and both are answered before the script ends.
      ModalScript script({Name(folder.File("out.png"), TSavePictureDialog::kBmp), ReadProposal(&name, &type)});
      SaveAs(form);
      SaveAs(form);
    }
    QCOMPARE(QFileInfo(name).fileName(), QStringLiteral("out.png"));
    // The proposed type follows the saved file's extension, PNG, not the BMP type chosen when it
    // was written.
    QCOMPARE(type, int(TSavePictureDialog::kPng));
    {
      // Saving over the opened picture goes through the overwrite question. The proposal after it
      // goes back to the -koyomaru name.
      ModalScript script({Name(picture, TSavePictureDialog::kBmp), Press(QMessageBox::Ok), ReadProposal(&name, &type)});
      SaveAs(form);
      SaveAs(form);
      QCOMPARE(script.Steps(), QStringList({"name", "overwrite", "name"}));
    }
    QCOMPARE(QFileInfo(name).fileName(), QStringLiteral("pic-koyomaru.bmp"));
  }

  // 9 (quality 90, the batch mode's) the first time; then the setting
  // chosen last, kept in the settings file across starts.
  void jpegQualityIsRemembered() {
    ScratchFolder folder;
    const QString picture = WriteGradientBmp(folder, "p.bmp", 64, 48);
    // Before the window: the batch mode's plug-in host is the only one.
    const std::string batch = FileBytes(Converted(picture, folder.File("batch.jpg")));
    QString opened;
    {
      TForm1 form(folder.Location());
      form.LoadPicture(picture);
      // Two saves take four answers. The first save keeps the quality offered, and the second
      // records what it opened at and then sets 5.
      ModalScript script({Name(folder.File("first.jpg"), TSavePictureDialog::kJpeg), Quality(&opened),
                          Name(folder.File("second.jpg"), TSavePictureDialog::kJpeg), Quality(&opened, 5)});
      SaveAs(form);
      QCOMPARE(opened, QStringLiteral("9"));
      // Quality 90, as the batch mode writes the same picture.
      QVERIFY(FileBytes(folder.File("first.jpg")) == batch);
      SaveAs(form);
      // The second dialog also opens at 9, because pressing OK on an unchanged 9 chose 9.
      QCOMPARE(opened, QStringLiteral("9"));
      // No Draw was made, so closing asks nothing and returns true. The chosen quality is written
      // to the settings file at this closing.
      QVERIFY(form.close());
    }
    QCOMPARE(ReadSettingsFile(folder).JpegQuality, 5);
    TForm1 form(folder.Location());
    form.LoadPicture(picture);
    // The first third.jpg is cancelled at the quality step and writes nothing, so naming it again
    // raises no overwrite question.
    ModalScript script({Name(folder.File("third.jpg"), TSavePictureDialog::kJpeg), Quality(&opened, 7, false),
                        Name(folder.File("third.jpg"), TSavePictureDialog::kJpeg), Quality(&opened)});
    SaveAs(form);
    QCOMPARE(opened, QStringLiteral("5"));
    // A cancelled dialog chose nothing.
    SaveAs(form);
    QCOMPARE(opened, QStringLiteral("5"));
  }

  // The close question's three answers, from either window.
  void closingAsksAboutTheDrawing_data() {
    QTest::addColumn<bool>("fromPreview");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveAnswered");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QStringList>("steps");
    // Each of the four answers is tested from both windows, which makes eight rows.
    for (bool fromPreview : {false, true}) {
      const char* window = fromPreview ? "preview, " : "main, ";
      QTest::addRow("%ssave", window) << fromPreview << int(QMessageBox::Save) << true << true
                                      << QStringList({"close question", "name"});
      // Save is pressed but the name dialog is then rejected, so closing is given up and the
      // window stays open.
      QTest::addRow("%ssave given up", window)
          << fromPreview << int(QMessageBox::Save) << false << false << QStringList({"close question", "name"});
      QTest::addRow("%sdiscard", window) << fromPreview << int(QMessageBox::Discard) << false << true
                                         << QStringList({"close question"});
      QTest::addRow("%scancel", window) << fromPreview << int(QMessageBox::Cancel) << false << false
                                        << QStringList({"close question"});
    }
  }
  void closingAsksAboutTheDrawing() {
    QFETCH(bool, fromPreview);
    QFETCH(int, answer);
    QFETCH(bool, saveAnswered);
    QFETCH(bool, closed);
    QFETCH(QStringList, steps);
    ScratchFolder folder;
    TForm1 form(folder.Location());
    QSignalSpy ended(&form, &TForm1::Closed);
    form.show();
    form.Preview().show();
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 64, 48));
    Draw(form);
    const QString saved = folder.File("kept.bmp");
    QString caption, save, discard, cancel;
    // The lambda captures by reference. It reads the text and all three button captions before
    // clicking, because the click closes the box.
    ModalScript script({[&](QWidget* modal) {
                          auto* box = qobject_cast<QMessageBox*>(modal);
                          QVERIFY(box);
                          caption = box->text();
                          save = box->button(QMessageBox::Save)->text();
                          discard = box->button(QMessageBox::Discard)->text();
                          cancel = box->button(QMessageBox::Cancel)->text();
                          // The answer was stored in an int column and is cast back to a button
                          // here.
                          box->button(static_cast<QMessageBox::StandardButton>(answer))->click();
                        },
                        saveAnswered ? Name(saved, TSavePictureDialog::kBmp) : Reject()});
    if (fromPreview)
      form.Preview().close();
    else
      form.close();
    QCOMPARE(script.Steps(), steps);
    QCOMPARE(caption, QStringLiteral("描画した画像を保存しますか?"));
    QCOMPARE(QStringList({save, discard, cancel}), QStringList({"保存", "破棄", "キャンセル"}));
    // Closed is emitted once when the session ends, and never when closing is given up.
    QCOMPARE(ended.count(), closed ? 1 : 0);
    QCOMPARE(form.isVisible(), !closed);
    // Closing from either window leaves both windows closed or both open.
    QCOMPARE(form.Preview().isVisible(), !closed);
    QCOMPARE(QFileInfo::exists(saved), saveAnswered);
    // The settings file exists only when closing went through, so it is written at closing and not
    // before.
    QCOMPARE(std::filesystem::exists(folder.Location().IniFile), closed);
  }

  // What leaves a drawing that is neither saved nor copied.
  void closingAsksOnlyAfterAnUnsavedDrawing_data() {
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<bool>("asks");
    QTest::newRow("nothing drawn") << QStringList() << false;
    QTest::newRow("draw") << QStringList({"描画"}) << true;
    QTest::newRow("memo") << QStringList({"memo"}) << true;
    QTest::newRow("draw, copy") << QStringList({"描画", "イメージのコピー(&C)"}) << false;
    QTest::newRow("draw, clear") << QStringList({"描画", "消去"}) << false;
    // Renewing redraws, so a drawing is left unsaved again; clearing leaves no drawing to ask
    // about.
    QTest::newRow("draw, renew") << QStringList({"描画", "更新"}) << true;
    QTest::newRow("draw, save") << QStringList({"描画", "save"}) << false;
    QTest::newRow("draw, copy, draw") << QStringList({"描画", "イメージのコピー(&C)", "描画"}) << true;
    // Loading a picture again leaves no drawing to ask about.
    QTest::newRow("draw, new picture") << QStringList({"描画", "load"}) << false;
  }
  void closingAsksOnlyAfterAnUnsavedDrawing() {
    QFETCH(QStringList, commands);
    QFETCH(bool, asks);
    ScratchFolder folder;
    TForm1 form(folder.Location());
    const QString picture = WriteGradientBmp(folder, "p.bmp", 64, 48);
    form.LoadPicture(picture);
    for (const QString& command : commands) {
      // The words "load", "save" and "memo" are handled by the test itself; any other entry is a
      // menu caption run as a command.
      if (command == QLatin1String("load")) {
        form.LoadPicture(picture);
      } else if (command == QLatin1String("save")) {
        // The script is scoped to this branch, so it stops answering before the close question
        // below.
        ModalScript script({Name(folder.File("out.bmp"), TSavePictureDialog::kBmp)});
        SaveAs(form);
      } else if (command == QLatin1String("memo")) {
        auto* pages = form.findChild<QTabWidget*>(QStringLiteral("pages"));
        // The last tab is taken as the memo page. Typing memo text and drawing counts as a
        // drawing.
        pages->setCurrentIndex(pages->count() - 1);
        form.findChild<QComboBox*>(QStringLiteral("memoText"))->setEditText(QStringLiteral("abc"));
        Draw(form);
      } else {
        Run(form, command.toUtf8().constData());
      }
    }
    ModalScript script({Press(QMessageBox::Cancel)});
    // Cancel on the question keeps the window, so close returns false exactly when the question is
    // asked.
    QCOMPARE(form.close(), !asks);
    QCOMPARE(script.Steps(), asks ? QStringList({"close question"}) : QStringList());
  }

  // SIGTERM closes as a logout does: without a question, settings saved.
  void logoutClosesWithoutAsking() {
    ScratchFolder folder;
    TForm1 form(folder.Location());
    QSignalSpy ended(&form, &TForm1::Closed);
    form.show();
    form.LoadPicture(WriteGradientBmp(folder, "p.bmp", 64, 48));
    Draw(form);
    // An empty script rejects and records any modal dialog, so a question at logout would appear
    // in Steps instead of hanging the test.
    ModalScript script(std::vector<Answer>{});
    form.CloseAtLogout();
    QCOMPARE(script.Steps(), QStringList());
    QCOMPARE(ended.count(), 1);
    QVERIFY(!form.isVisible());
    // The settings file is written even though the drawing was never saved.
    QVERIFY(std::filesystem::exists(folder.Location().IniFile));
  }
};

QTEST_MAIN(MainWindowSavingTest)
#include "mainwindow_saving_qtest.moc"
