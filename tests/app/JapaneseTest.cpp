// Qt's own parts of the program, the standard dialogs and the text boxes' menus, speak Japanese
// whatever the user's locale. This test program runs under LANG=C (FormsTestMain.cpp), where Qt
// alone would speak English.
#include "app/JapaneseLanguage.h"
#include "files/FileListDelegate.h"
#include "files/PictureDialog.h"
#include "tests/files/BitmapFolder.h"
#include "tests/support/RowName.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QTreeView>
#include <memory>
#include <string>

namespace {

// Gives an empty string when the dialog has no button box or no such button, so a changed dialog
// fails the row's comparison instead of crashing the test. The text is copied out before the
// dialog goes at the end of the call.
QString dialogButton(PictureDialog::Purpose purpose, QDialogButtonBox::StandardButton which)
{
    PictureDialog dialog(purpose);
    const auto *buttons = dialog.findChild<QDialogButtonBox *>();
    const QPushButton *button = buttons ? buttons->button(which) : nullptr;
    return button ? button->text() : QString();
}

// The name is matched against the label's object name, not its text. A label that isn't found
// gives an empty string, which matches no expected text.
QString dialogLabel(const char *name)
{
    PictureDialog dialog(PictureDialog::Purpose::OpenPicture);
    const auto *label = dialog.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// Asks the model behind the list rather than the drawn header. Columns count from 0 as in Qt's
// file model, where 3 is the modification date.
QString fileListHeader(int column)
{
    PictureDialog dialog(PictureDialog::Purpose::OpenPicture);
    const auto *list = dialog.findChild<QTreeView *>();
    return list ? list->model()->headerData(column, Qt::Horizontal).toString() : QString();
}

// The shown member is a plain function pointer because the table is built before main, when no
// application exists and no translation is installed. The text is made only when the test calls
// it, so the lambdas in the table must capture nothing.
struct TextRow
{
    std::string name;
    QString (*shown)();
    const char *expected;
};

const TextRow kTexts[] = {
    {"ColourDialogTitle", [] { return QColorDialog().windowTitle(); }, "色を選択"},
    {"OpenDialogAcceptButton",
     [] { return dialogButton(PictureDialog::Purpose::OpenPicture, QDialogButtonBox::Open); },
     "開く(&O)"},
    {"SaveDialogAcceptButton",
     [] { return dialogButton(PictureDialog::Purpose::SavePicture, QDialogButtonBox::Save); },
     "保存(&S)"},
    {"FileDialogCancelButton",
     [] { return dialogButton(PictureDialog::Purpose::SavePicture, QDialogButtonBox::Cancel); },
     "キャンセル"},
    {"FileDialogFolderLabel", [] { return dialogLabel("lookInLabel"); }, "アドレス:"},
    {"FileDialogFileNameLabel", [] { return dialogLabel("fileNameLabel"); }, "ファイル名(&N):"},
    {"FileListNameHeader", [] { return fileListHeader(0); }, "名前"},
    {"FileListDateHeader", [] { return fileListHeader(3); }, "更新日"},
    {"FileListFolderType",
     [] {
         // The folder has to exist on disk while its type is asked for, since the provider tells
         // folders from files by looking at the path.
         const QTemporaryDir folder;
         return QFileIconProvider().type(QFileInfo(folder.path()));
     },
     "フォルダ"},
    {"TextBoxMenuFirstItem",
     [] {
         QLineEdit box;
         // The caller owns a standard context menu. It is declared after the box, so it is deleted
         // before the box it acts on.
         const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
         // value(0) gives null for a menu without items, and the text is then empty. The shortcut
         // belongs to the item's text, after a tab, which is why the expected text ends in Ctrl+Z.
         return menu->actions().value(0) ? menu->actions().value(0)->text() : QString();
     },
     "元に戻す(&U)\tCtrl+Z"},
};

class QtText : public testing::TestWithParam<TextRow>
{};

TEST_P(QtText, IsJapaneseUnderTheCLocale)
{
    // The left side is a std::string in UTF-8, so the characters are compared and not two
    // pointers.
    EXPECT_EQ(GetParam().shown().toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, QtText, testing::ValuesIn(kTexts), RowName());

TEST(JapaneseFileList, SizesAndDatesReadAsJapanese)
{
    BitmapFolder folder;
    // The contents are no bitmap, only a hundred bytes to be counted: the size column should read
    // 100 バイト.
    const QString path = folder.writeBytes(QStringLiteral("small.bmp"), QByteArray(100, 'x'));
    // Single digits in month, day, hour and minute show the padding: 3 and 4 become 03 and 04, the
    // hour 5 stays 5, and the minute 6 becomes 06.
    const QDateTime modified(QDate(2021, 3, 4), QTime(5, 6));
    {
        // The file time can be set only while the file is open. ReadWrite does not cut the file
        // short, so it stays 100 bytes long, and the block closes it before the dialog reads the
        // folder.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    PictureDialog dialog(PictureDialog::Purpose::OpenPicture);
    dialog.setDirectory(folder.path({}));
    const auto *files = dialog.findChild<QFileSystemModel *>();
    const auto *list = dialog.findChild<QTreeView *>();
    ASSERT_NE(files, nullptr);
    ASSERT_NE(list, nullptr);
    // The model reads the folder on a thread of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // A valid index alone does not show that the size and date have been read, and the cells
        // below are made from them, so the wait goes on until all three are right.
        const QModelIndex index = files->index(path);
        return index.isValid() && files->size(index) == 100 &&
               files->lastModified(index) == modified;
    }));

    // What the list draws in each cell is its delegate's to say.
    const auto *cells = qobject_cast<const FileListDelegate *>(list->itemDelegate());
    ASSERT_NE(cells, nullptr) << "the list draws cells as Qt's file model writes them";
    const QModelIndex row = files->index(path);
    EXPECT_EQ(cells->cellText(row.siblingAtColumn(0)).toStdString(), "small.bmp");
    EXPECT_EQ(cells->cellText(row.siblingAtColumn(1)).toStdString(), "100 バイト");
    EXPECT_EQ(cells->cellText(row.siblingAtColumn(3)).toStdString(), "2021/03/04 5:06");
}

TEST(JapaneseLanguage, WithoutTheTranslationFileNothingIsInstalledAndNothingSaid)
{
    // A message handler is a plain function, so its lambda can capture nothing and the list must
    // be static. It is cleared because a static list would carry messages over when the test is
    // repeated in one process.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { messages << text; });
    QTemporaryDir emptyFolder;
    QCoreApplication *application = QCoreApplication::instance();
    // Counted before and after, since the application may already own translators: only a change
    // would mean that the failed call left one behind.
    const auto translatorsBefore = application->findChildren<QTranslator *>().size();

    const bool installed = installJapanese(*application, emptyFolder.path());

    // The earlier handler comes back before the expectations, so that whatever Qt says from here
    // on is printed again and not collected.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(installed);
    EXPECT_EQ(application->findChildren<QTranslator *>().size(), translatorsBefore);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace
