#include "files/PictureDialog.h"

#include "files/PictureFile.h"
#include "files/PicturePreview.h"
#include "tests/files/ForeignFiles.h"
#include "tests/support/RowName.h"
#include "tests/windows/FileCommandsFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>

namespace {

const char *const kFilter = "ビットマップ (*.bmp)";
const char *const kPngFilter = "PNG 画像 (*.png)";

// Answers the program's next file dialog in the user's place once it is on the screen, and
// notes any question box that comes up in it: its question is answered No unless told Yes, and a
// dialog whose question was answered No is then cancelled, as a user who thinks better of it
// would. Each is looked for by a timer of its own: the question comes up while the answer to the
// dialog runs, and Qt fires a timer again only once its last firing has returned.
class DialogAnswerer
{
public:
    explicit DialogAnswerer(std::function<void(QFileDialog &dialog)> answer,
                            QMessageBox::StandardButton reply = QMessageBox::No)
        : answer_(std::move(answer)), reply_(reply)
    {
        dialogPoll_.setInterval(0);
        QObject::connect(&dialogPoll_, &QTimer::timeout, [this] { lookForDialog(); });
        dialogPoll_.start();
        questionPoll_.setInterval(0);
        QObject::connect(&questionPoll_, &QTimer::timeout, [this] { lookForQuestion(); });
        questionPoll_.start();
    }

    QString title; // the dialog's caption
    bool asked = false;
    QString question; // the question box's text

private:
    void lookForDialog()
    {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        if (answered_) {
            if (asked && reply_ != QMessageBox::Yes) {
                dialog->reject();
            }
            return;
        }
        answered_ = true;
        title = dialog->windowTitle();
        answer_(*dialog);
    }

    void lookForQuestion()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        asked = true;
        question = box->text();
        if (QAbstractButton *button = box->button(reply_)) {
            button->click();
        } else {
            box->reject();
        }
    }

    std::function<void(QFileDialog &dialog)> answer_;
    QMessageBox::StandardButton reply_;
    QTimer dialogPoll_;
    QTimer questionPoll_;
    bool answered_ = false;
};

// Types a name into the dialog's file name line, in the folder given, and presses its
// confirming button.
std::function<void(QFileDialog &)> typeName(const QString &folder, const QString &name)
{
    return [folder, name](QFileDialog &dialog) {
        dialog.setDirectory(folder);
        dialog.selectFile(name);
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        ASSERT_NE(buttons, nullptr);
        QPushButton *confirm = buttons->button(dialog.acceptMode() == QFileDialog::AcceptOpen
                                                   ? QDialogButtonBox::Open
                                                   : QDialogButtonBox::Save);
        ASSERT_NE(confirm, nullptr);
        confirm->click();
    };
}

TEST(PictureDialogs, OpenDialogIsQtsOwnWithItsTitleFilterAndPreviewPane)
{
    PictureDialog dialog(PictureDialog::Purpose::OpenPicture);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("切り刻む絵"));
    // Every format the program opens first and selected, then bitmaps alone.
    const QString pictures =
        QStringLiteral("画像ファイル (%1)").arg(PictureFile::openPatterns().join(QLatin1Char(' ')));
    EXPECT_EQ(dialog.nameFilters(), (QStringList{pictures, QString::fromUtf8(kFilter)}));
    EXPECT_EQ(dialog.selectedNameFilter(), pictures);
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    // Any name may be typed, also one of a file that does not exist.
    EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
    EXPECT_TRUE(dialog.isSizeGripEnabled());

    ASSERT_NE(dialog.preview(), nullptr);
    dialog.show();
    EXPECT_TRUE(dialog.preview()->isVisible());
    auto *list = dialog.findChild<QWidget *>(QStringLiteral("splitter"));
    ASSERT_NE(list, nullptr);
    EXPECT_GT(dialog.preview()->geometry().left(), list->geometry().right());
    dialog.reject();
}

// A dialog laid out otherwise than Qt's own file dialog still shows the pane.
TEST(PictureDialogs, PaneIsShownWhateverTheDialogsLayout)
{
    for (const bool boxLayout : {true, false}) {
        QDialog dialog;
        auto *other = new QLabel(QStringLiteral("list"), &dialog);
        if (boxLayout) {
            (new QVBoxLayout(&dialog))->addWidget(other);
        }
        auto *pane = new QLabel(QStringLiteral("pane"));
        PictureDialog::addPane(dialog, pane);
        dialog.show();
        EXPECT_EQ(pane->parentWidget(), &dialog) << boxLayout;
        EXPECT_TRUE(pane->isVisible()) << boxLayout;
        ASSERT_NE(dialog.layout(), nullptr) << boxLayout;
        EXPECT_GE(dialog.layout()->indexOf(pane), 0) << boxLayout;
        EXPECT_FALSE(pane->geometry().isEmpty()) << boxLayout;
    }
}

TEST(PictureDialogs, FilterListsPicturesWhateverTheLetterCase)
{
    PictureDialog dialog(PictureDialog::Purpose::OpenPicture);
    auto *model = dialog.findChild<QFileSystemModel *>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->nameFilters(), PictureFile::openPatterns());
    EXPECT_FALSE(model->filter().testFlag(QDir::CaseSensitive));
    dialog.selectNameFilter(QString::fromUtf8(kFilter));
    EXPECT_EQ(model->nameFilters(), QStringList{QStringLiteral("*.bmp")});
}

TEST(PictureDialogs, SaveDialogIsQtsOwnWithItsTitleFilterAndSuffixAndAsksBeforeReplacing)
{
    PictureDialog dialog(PictureDialog::Purpose::SavePicture);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("切り刻んだ絵"));
    EXPECT_EQ(dialog.nameFilters(),
              (QStringList{QString::fromUtf8(kFilter), QString::fromUtf8(kPngFilter)}));
    EXPECT_EQ(dialog.selectedNameFilter(), QString::fromUtf8(kFilter));
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("bmp"));
    EXPECT_EQ(dialog.preview(), nullptr);
}

// The recording's dialog offers its three formats, the animated WebP first; the type chosen gives
// a name typed without a suffix its own.
TEST(PictureDialogs, RecordingDialogOffersWebPMp4AndGifEachWithItsSuffix)
{
    PictureDialog dialog(PictureDialog::Purpose::SaveRecording);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("血の流れる録画"));
    const QStringList types{QStringLiteral("WebP アニメーション (*.webp)"),
                            QStringLiteral("MP4 動画 (*.mp4)"),
                            QStringLiteral("GIF アニメーション (*.gif)")};
    EXPECT_EQ(dialog.nameFilters(), types);
    EXPECT_EQ(dialog.selectedNameFilter(), types[0]);
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("webp"));
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    const char *const suffixes[] = {"mp4", "gif", "webp"};
    for (int i = 0; i < 3; ++i) {
        const QString &type = types[(i + 1) % 3];
        dialog.selectNameFilter(type);
        emit dialog.filterSelected(type);
        EXPECT_EQ(dialog.defaultSuffix(), QString::fromLatin1(suffixes[i])) << type.toStdString();
    }
}

// The main window with its real dialogs in place of the scripted ones.
class RealDialogs : public FileCommandsFixture
{
protected:
    void SetUp() override
    {
        FileCommandsFixture::SetUp();
        window->setFileDialogs(nullptr, nullptr);
    }
};

TEST_F(RealDialogs, OpenLoadsTheChosenFile)
{
    const QString fileName = folder.writePicture(QStringLiteral("pattern.bmp"), {300, 200});
    DialogAnswerer answerer(typeName(folder.path({}), QStringLiteral("pattern.bmp")));

    choose("mnOpen");

    EXPECT_EQ(answerer.title, QStringLiteral("切り刻む絵"));
    ASSERT_TRUE(reports.empty()) << reports.front().message.toStdString();
    EXPECT_EQ(window->clientSize(), QSize(300, 200));
    EXPECT_EQ(pictureCopy(), BitmapFolder::load(fileName));
}

TEST_F(RealDialogs, OpenTakesTheTypedNameOfAMissingFileAndTheLoadSaysWhatIsWrong)
{
    DialogAnswerer answerer(typeName(folder.path({}), QStringLiteral("missing.bmp")));

    choose("mnOpen");

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(
        reports[0].message,
        QStringLiteral("ファイル %1 は開けません").arg(folder.path(QStringLiteral("missing.bmp"))));
    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSingle);
}

TEST_F(RealDialogs, OpenStartsInTheFolderItUsedInTheLastRun)
{
    folder.writePicture(QStringLiteral("pattern.bmp"), {30, 20});
    {
        DialogAnswerer answerer(typeName(folder.path({}), QStringLiteral("pattern.bmp")));
        choose("mnOpen");
    }
    restart();
    window->setFileDialogs(nullptr, nullptr);
    QString shown;
    DialogAnswerer answerer([&shown](QFileDialog &dialog) {
        shown = dialog.directory().absolutePath();
        dialog.reject();
    });
    choose("mnOpen");
    EXPECT_EQ(shown, QDir(folder.path({})).absolutePath());
}

TEST(PictureDialogs, FolderThatIsGoneLeavesTheDialogWhereItIs)
{
    PictureDialog dialog(PictureDialog::Purpose::SavePicture);
    const QTemporaryDir there;
    dialog.setFolder(there.path());
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(there.path()).absolutePath());
    dialog.setFolder(QDir(there.path()).filePath(QStringLiteral("gone")));
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(there.path()).absolutePath());
}

TEST_F(RealDialogs, CancellingChangesNothing)
{
    DialogAnswerer answerer([](QFileDialog &dialog) { dialog.reject(); });
    // A cut that drips, so that the bleeding has something to resume.
    drag({{20, 30}, {25, 30}}, 3);
    const QImage before = pictureCopy();

    choose("mnOpen");

    EXPECT_EQ(answerer.title, QStringLiteral("切り刻む絵"));
    EXPECT_EQ(pictureCopy(), before);
    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSizeable);
    EXPECT_TRUE(bleedTimer()->isActive());
    EXPECT_TRUE(reports.empty());
}

// Saving over a file asks first, in Japanese and naming the file (Qt's own question, with its
// Japanese translation): Yes replaces it, No leaves it as it was and the dialog open.
struct ReplaceRow
{
    std::string name;
    QMessageBox::StandardButton reply;
    bool replaced;
};

class SaveOverAFile : public RealDialogs, public testing::WithParamInterface<ReplaceRow>
{};

TEST_P(SaveOverAFile, AsksFirstAndAddsTheSuffix)
{
    const QByteArray older("an older file");
    const QString fileName = folder.writeBytes(QStringLiteral("carved.bmp"), older);
    DialogAnswerer answerer(typeName(folder.path({}), QStringLiteral("carved")), GetParam().reply);

    choose("mnSave");

    EXPECT_EQ(answerer.title, QStringLiteral("切り刻んだ絵"));
    ASSERT_TRUE(answerer.asked);
    EXPECT_TRUE(answerer.question.contains(QStringLiteral("carved.bmp")))
        << answerer.question.toStdString();
    EXPECT_TRUE(answerer.question.contains(QStringLiteral("置き換え")))
        << answerer.question.toStdString();
    ASSERT_TRUE(reports.empty()) << reports.front().message.toStdString();
    if (GetParam().replaced) {
        EXPECT_EQ(BitmapFolder::load(fileName), pictureCopy());
    } else {
        EXPECT_EQ(BitmapFolder::contents(fileName), older);
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, SaveOverAFile,
                         testing::Values(ReplaceRow{"Yes", QMessageBox::Yes, true},
                                         ReplaceRow{"No", QMessageBox::No, false}),
                         RowName());

struct TypedPathRow
{
    std::string name;
    PictureDialog::Purpose purpose;
    const char *command;
    const char *typedName; // typed after the folder's path
};

// Failure messages name the row.
void PrintTo(const TypedPathRow &row, std::ostream *out)
{
    *out << row.name;
}

// A name typed quickly and confirmed at once: the dialog's file model reads the typed folder on a
// thread of its own and answers only after the dialog has closed. Its name completion must not
// come up then, with nothing under it, and take the user's next press for itself.
class TypedPath : public FileCommandsFixture, public testing::WithParamInterface<TypedPathRow>
{};

TEST_P(TypedPath, LeavesNothingOnTheScreenAndTheNextPressCuts)
{
    const TypedPathRow &row = GetParam();
    PictureDialog dialog(row.purpose, window.get());
    window->setFileDialogs(&dialog, &dialog);
    const QString unread = folder.makeFolder(QStringLiteral("unread"));
    folder.writePicture(QStringLiteral("unread/pattern.bmp"), {60, 60});
    auto *files = dialog.findChild<QFileSystemModel *>();
    ASSERT_NE(files, nullptr);
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    // The dialog knows the folder around the typed one, as it does once the user has been there.
    dialog.setDirectory(folder.path({}));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::any_of(loaded.begin(), loaded.end(), [&](const QList<QVariant> &signal) {
            return signal.value(0).toString() == QDir::cleanPath(folder.path({}));
        });
    }));
    const QString typed = unread + QLatin1Char('/') + QString::fromUtf8(row.typedName);
    // The keys go where the keyboard sends them: to the focused name line, or to the completion
    // list while that is up, which hands them on to the line.
    DialogAnswerer answerer([typed](QFileDialog &shown) {
        shown.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
        auto *nameLine = shown.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nameLine, nullptr);
        nameLine->setFocus();
        ASSERT_TRUE(
            QTest::qWaitFor([nameLine] { return QApplication::focusWidget() == nameLine; }));
        for (const QChar character : typed) {
            QTest::keyClick(static_cast<QWidget *>(nullptr), character.toLatin1());
        }
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
    });
    // Only keeps a broken build from hanging; it never decides a passing run.
    QTimer failSafe;
    failSafe.setSingleShot(true);
    QObject::connect(&failSafe, &QTimer::timeout, [] {
        if (auto *shown = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shown->reject();
        }
    });
    failSafe.start(std::chrono::seconds(30));

    choose(row.command);
    failSafe.stop();
    ASSERT_EQ(window->borderStyle() == TfrmMain::BorderStyle::bsSingle,
              row.purpose == PictureDialog::Purpose::OpenPicture)
        << "the dialog was not confirmed";
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::any_of(loaded.begin(), loaded.end(), [&](const QList<QVariant> &signal) {
            return signal.value(0).toString() == unread;
        });
    }));
    QCoreApplication::processEvents();

    ASSERT_TRUE(reports.empty()) << reports.front().message.toStdString();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    for (const QCompleter *completer : dialog.findChildren<QCompleter *>()) {
        EXPECT_FALSE(completer->popup()->isVisible());
    }
    press({20, 30});
    EXPECT_TRUE(window->engine().store.isCutting);
    release({20, 30});
    window->setFileDialogs(nullptr, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, TypedPath,
                         testing::Values(TypedPathRow{"Open", PictureDialog::Purpose::OpenPicture,
                                                      "mnOpen", "pattern.bmp"},
                                         TypedPathRow{"Save", PictureDialog::Purpose::SavePicture,
                                                      "mnSave", "pattern.bmp"}),
                         RowName());

TEST(PictureDialogs, NameCompletionComesBackWhenTheDialogIsShownAgain)
{
    BitmapFolder folder;
    folder.writePicture(QStringLiteral("pattern.bmp"), {2, 2});
    PictureDialog dialog(PictureDialog::Purpose::OpenPicture);
    auto *files = dialog.findChild<QFileSystemModel *>();
    auto *nameLine = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(files, nullptr);
    ASSERT_NE(nameLine, nullptr);
    ASSERT_NE(nameLine->completer(), nullptr);
    dialog.setDirectory(folder.path({}));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return files->rowCount(files->index(folder.path({}))) > 0; }));
    dialog.show();
    dialog.done(QDialog::Rejected);

    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    nameLine->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([nameLine] { return QApplication::focusWidget() == nameLine; }));
    QTest::keyClicks(static_cast<QWidget *>(nullptr), QStringLiteral("pat"));

    const QAbstractItemView *list = nameLine->completer()->popup();
    EXPECT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("pattern.bmp"));
    dialog.reject();
}

// Chooses a filter in the dialog's file type box, as the user does.
void chooseFilter(QFileDialog &dialog, const char *filter)
{
    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    const int index = types->findText(QString::fromUtf8(filter));
    ASSERT_GE(index, 0);
    // What the box sends when the user picks an entry; the dialog listens to the text.
    types->setCurrentIndex(index);
    emit types->activated(index);
    emit types->textActivated(types->itemText(index));
}

TEST_F(RealDialogs, SaveWithThePngFilterAddsItsSuffixAndWritesPng)
{
    DialogAnswerer answerer([this](QFileDialog &dialog) {
        chooseFilter(dialog, kPngFilter);
        typeName(folder.path({}), QStringLiteral("carved"))(dialog);
    });

    choose("mnSave");

    ASSERT_TRUE(reports.empty()) << reports.front().message.toStdString();
    const QString fileName = folder.path(QStringLiteral("carved.png"));
    EXPECT_TRUE(BitmapFolder::contents(fileName).startsWith("\x89PNG"));
    EXPECT_EQ(QImage(fileName).convertToFormat(QImage::Format_RGB32), pictureCopy());
}

TEST_F(RealDialogs, TypedSuffixDecidesTheFormatWhateverTheFilter)
{
    // The bitmap filter is selected, the name asks for PNG.
    DialogAnswerer answerer(typeName(folder.path({}), QStringLiteral("carved.PNG")));

    choose("mnSave");

    ASSERT_TRUE(reports.empty()) << reports.front().message.toStdString();
    EXPECT_TRUE(
        BitmapFolder::contents(folder.path(QStringLiteral("carved.PNG"))).startsWith("\x89PNG"));
}

TEST_F(RealDialogs, OpenTakesATypedNameOfAnyFormatWhateverTheFilter)
{
    const QImage image = BitmapFolder::imageOf(BitmapFolder::patternPicture({30, 20}));
    folder.writeBytes(QStringLiteral("screenshot.png"), ForeignFiles::encode(image, "png"));
    DialogAnswerer answerer(typeName(folder.path({}), QStringLiteral("screenshot.png")));

    choose("mnOpen");

    ASSERT_TRUE(reports.empty()) << reports.front().message.toStdString();
    EXPECT_EQ(window->clientSize(), QSize(30, 20));
    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSingle);
    EXPECT_EQ(pictureCopy(), image);
}

struct PreviewRow
{
    std::string name;
    // Makes the file to preview; returns its name.
    QString (*prepare)(const BitmapFolder &folder);
    QSize thumbnail; // 0 x 0 while the pane is blank
    const char *sizeText;
};

const PreviewRow kPreviews[] = {
    {"LargePictureIsScaledDownToFit",
     [](const BitmapFolder &folder) {
         return folder.writePicture(QStringLiteral("large.bmp"), {300, 200});
     },
     QSize(300, 200).scaled(PicturePreview::kThumbnailSide, PicturePreview::kThumbnailSide,
                            Qt::KeepAspectRatio),
     "300 × 200 ピクセル"},
    {"SliverKeepsAPixelAcross",
     [](const BitmapFolder &folder) {
         return folder.writePicture(QStringLiteral("sliver.BMP"), {1000, 1});
     },
     {PicturePreview::kThumbnailSide, 1},
     "1000 × 1 ピクセル"},
    {"SmallPictureShowsAtItsOwnSize",
     [](const BitmapFolder &folder) {
         return folder.writePicture(QStringLiteral("small.bmp"), {7, 5});
     },
     {7, 5},
     "7 × 5 ピクセル"},
    {"EmptyFileLeavesThePaneBlank",
     [](const BitmapFolder &folder) { return folder.writeBytes(QStringLiteral("empty.bmp"), {}); },
     {0, 0},
     ""},
    {"RunLengthBombLeavesThePaneBlank",
     [](const BitmapFolder &folder) {
         return folder.writeBytes(QStringLiteral("bomb.bmp"),
                                  BitmapFolder::emptyRunLengthPicture({60000, 60000}));
     },
     {0, 0},
     ""},
    {"PictureAsLargeAsAWindowCanBeIsShown",
     [](const BitmapFolder &folder) {
         return folder.writeBytes(QStringLiteral("largest.bmp"),
                                  BitmapFolder::emptyRunLengthPicture({32767, 2000}));
     },
     {PicturePreview::kThumbnailSide, 2000 * PicturePreview::kThumbnailSide / 32767},
     "32767 × 2000 ピクセル"},
    {"PngIsScaledDownToFit",
     [](const BitmapFolder &folder) {
         return folder.writeBytes(
             QStringLiteral("screenshot.png"),
             ForeignFiles::encode(BitmapFolder::imageOf(BitmapFolder::patternPicture({300, 200})),
                                  "png"));
     },
     QSize(300, 200).scaled(PicturePreview::kThumbnailSide, PicturePreview::kThumbnailSide,
                            Qt::KeepAspectRatio),
     "300 × 200 ピクセル"},
    {"PortraitPhotoStandsUpright",
     [](const BitmapFolder &folder) {
         return folder.writeBytes(QStringLiteral("portrait.jpg"),
                                  ForeignFiles::portraitPhoto({16, 32}));
     },
     {16, 32},
     "16 × 32 ピクセル"},
    // A PNG is decoded whole even for a thumbnail; one this large would hold the dialog up.
    {"LargePngShowsItsSizeOnly",
     [](const BitmapFolder &folder) {
         return folder.writeBytes(QStringLiteral("huge.png"), ForeignFiles::pngBomb(5000, 4000));
     },
     {0, 0},
     "5000 × 4000 ピクセル"},
    {"PngBeyondTheLargestWindowLeavesThePaneBlank",
     [](const BitmapFolder &folder) {
         return folder.writeBytes(QStringLiteral("wide.png"), ForeignFiles::pngBomb(40000, 10));
     },
     {0, 0},
     ""},
    {"TruncatedPngLeavesThePaneBlank",
     [](const BitmapFolder &folder) {
         const QByteArray png = ForeignFiles::encode(
             BitmapFolder::imageOf(BitmapFolder::patternPicture({64, 64})), "png");
         return folder.writeBytes(QStringLiteral("cut.png"), png.left(png.size() / 2));
     },
     {0, 0},
     ""},
    {"TruncatedFileLeavesThePaneBlank",
     [](const BitmapFolder &folder) {
         return folder.writeBytes(QStringLiteral("truncated.bmp"),
                                  BitmapFolder::truncatedPicture({30, 20}, 200));
     },
     {0, 0},
     ""},
    {"FolderLeavesThePaneBlank",
     [](const BitmapFolder &folder) { return folder.makeFolder(QStringLiteral("folder.bmp")); },
     {0, 0},
     ""},
    {"MissingFileLeavesThePaneBlank",
     [](const BitmapFolder &folder) { return folder.path(QStringLiteral("missing.bmp")); },
     {0, 0},
     ""},
};

class Preview : public testing::TestWithParam<PreviewRow>
{
protected:
    BitmapFolder folder;
};

TEST_P(Preview, ShowsTheFileAsTheProgramReadsIt)
{
    const PreviewRow &row = GetParam();
    const QString fileName = row.prepare(folder);
    PictureDialog dialog(PictureDialog::Purpose::OpenPicture);
    PicturePreview *preview = dialog.preview();
    ASSERT_NE(preview, nullptr);
    // Something shows from before, which the new file replaces.
    preview->showFile(folder.writePicture(QStringLiteral("before.bmp"), {2, 2}));

    emit dialog.currentChanged(fileName);
    // A foreign format is read by the decoding helper while the dialog goes on.
    ASSERT_TRUE(QTest::qWaitFor([preview] { return !preview->isReading(); }));

    EXPECT_EQ(preview->thumbnail().size(), row.thumbnail);
    EXPECT_EQ(preview->sizeText(), QString::fromUtf8(row.sizeText));
    if (row.thumbnail == QSize(7, 5)) {
        EXPECT_EQ(preview->thumbnail(), BitmapFolder::load(fileName));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Preview, testing::ValuesIn(kPreviews), RowName());

} // namespace
