// Bad input as a user meets it in a real window under a window manager: each gets its answer in
// the program's own boxes and Qt's dialogs, with the keys a person presses, and nothing the user
// made is lost on the way.
#include "ModalAnswers.h"
#include "Patience.h"
#include "ShownMainWindow.h"
#include "X11Frames.h"
#include "tests/files/BitmapFolder.h"
#include "tests/files/ForeignFiles.h"
#include "windows/LastingSettings.h"
#include "windows/Main.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

class BadInput : public ShownMainWindow
{
protected:
    // The picture the window holds, as an image.
    QImage picture() const { return BitmapFolder::imageOf(window->picture()); }

    // Opens fileName as the command line does, and waits until the helper has read it.
    void openGiven(const QString &fileName) const
    {
        window->openGivenPicture(fileName);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isLoadingPicture(); }, kPatience));
    }

    BitmapFolder folder;
};

TEST_F(BadInput, AnEmptyFileIsRefusedAndThePictureStays)
{
    const QImage before = picture();
    const QString empty = folder.writeBytes(QStringLiteral("empty.png"), {});
    QString told;

    answering([&] { openGiven(empty); }, {noteAndPress(&told, QStringLiteral("Return"))});

    EXPECT_EQ(told, QStringLiteral("画像 %1 を読み込めません").arg(empty));
    EXPECT_EQ(picture(), before);
}

// An icon file holds the same picture at several sizes; the largest is the picture.
TEST_F(BadInput, AnIconOpensItsLargestImage)
{
    const auto pattern = [](QSize size) {
        return BitmapFolder::imageOf(BitmapFolder::patternPicture(size));
    };
    const QList<QImage> images = {pattern({16, 11}), pattern({128, 85}), pattern({48, 32})};
    const QString icon = folder.writeBytes(QStringLiteral("sizes.ico"), ForeignFiles::icon(images));

    openGiven(icon);

    EXPECT_EQ(picture(), images[1].convertToFormat(picture().format()));
}

// A picture larger than the screen shows in a window that fits the screen, and is kept whole;
// New gives back a window that fits too.
TEST_F(BadInput, APictureLargerThanTheScreenShowsInAWindowThatFitsIt)
{
    const QRect screen = window->screen()->availableGeometry();
    const QSize large = screen.size() * 2;
    const QString fileName = folder.writePicture(QStringLiteral("large.bmp"), large);
    const auto fits = [&] { return screen.contains(X11Frames::outerFrame(*window)); };

    openGiven(fileName);

    EXPECT_EQ(picture().size(), large);
    EXPECT_TRUE(QTest::qWaitFor(fits, kPatience))
        << "frame " << testing::PrintToString(X11Frames::outerFrame(*window));
    EXPECT_EQ(picture(), BitmapFolder::load(fileName).convertToFormat(picture().format()));

    choose("mnNew");

    EXPECT_TRUE(QTest::qWaitFor(fits, kPatience))
        << "frame " << testing::PrintToString(X11Frames::outerFrame(*window));
    EXPECT_LT(picture().width(), screen.width());
}

// Qt's own question, in Japanese: No keeps the file and the dialog, Yes replaces the file.
TEST_F(BadInput, SavingOverAFileAsksFirst)
{
    const QByteArray kept = QByteArrayLiteral("the user's own file");
    const QString fileName = folder.writeBytes(QStringLiteral("over.bmp"), kept);
    QString question;

    answering([&] { choose("mnSave"); },
              {nameAndEnter(fileName), noteAndPress(&question, QStringLiteral("Return")),
               [](QWidget &) { pressKeys(QStringLiteral("Escape")); }});

    EXPECT_EQ(question, QStringLiteral("%1 は既に存在します。\n置き換えますか?")
                            .arg(QFileInfo(fileName).fileName()));
    EXPECT_EQ(BitmapFolder::contents(fileName), kept);

    QString again;
    answering([&] { choose("mnSave"); },
              {nameAndEnter(fileName), noteAndPress(&again, QStringLiteral("alt+y"))});

    EXPECT_EQ(again, question);
    EXPECT_EQ(BitmapFolder::load(fileName), picture().convertToFormat(QImage::Format_RGB32));
}

struct NamedSaveCase
{
    const char *name;
    // The first bytes of the file saved, or null where the name is refused.
    QByteArray magic;
    // The message where it is refused.
    const char *refusal;
};

void PrintTo(const NamedSaveCase &row, std::ostream *out)
{
    *out << row.name;
}

class NamedSave : public BadInput, public testing::WithParamInterface<NamedSaveCase>
{};

// The name's suffix says the format, whatever the type list says; a format the program does not
// write well is refused, and no file is made.
TEST_P(NamedSave, SavesInTheFormatTheNameSaysOrRefuses)
{
    const NamedSaveCase &row = GetParam();
    const QString fileName = folder.path(QString::fromLatin1(row.name));
    std::vector<Answer> answers = {nameAndEnter(fileName)};
    QString told;
    if (row.refusal) {
        answers.push_back(noteAndPress(&told, QStringLiteral("Return")));
    }

    answering([&] { choose("mnSave"); }, answers);

    if (row.refusal) {
        EXPECT_EQ(told, QString::fromUtf8(row.refusal).arg(fileName));
        EXPECT_FALSE(QFile::exists(fileName));
        return;
    }
    EXPECT_TRUE(told.isEmpty()) << told.toStdString();
    EXPECT_TRUE(BitmapFolder::contents(fileName).startsWith(row.magic));
    // JPEG loses a little; the others keep every pixel.
    const QImage saved = QImage(fileName).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), picture().size());
    if (!row.magic.startsWith('\xff')) {
        EXPECT_EQ(saved, picture().convertToFormat(QImage::Format_RGB32));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, NamedSave,
    testing::Values(NamedSaveCase{"photo.jpg", QByteArrayLiteral("\xff\xd8\xff"), nullptr},
                    NamedSaveCase{"still.webp", QByteArrayLiteral("RIFF"), nullptr},
                    NamedSaveCase{"picture.PNG", QByteArrayLiteral("\x89PNG"), nullptr},
                    NamedSaveCase{"moving.gif",
                                  {},
                                  "ファイル %1 は GIF の形式では保存できません。保存できる形式: "
                                  "BMP、PNG、JPEG、WebP、TIFF、PPM"}),
    [](const testing::TestParamInfo<NamedSaveCase> &row) {
        QString name = QString::fromLatin1(row.param.name);
        return name.replace(QLatin1Char('.'), QLatin1Char('_')).toStdString();
    });

// The settings file cannot be written (a folder stands in its place): the user is told once, in
// the window, and the save itself goes through.
TEST_F(BadInput, SettingsThatCannotBeWrittenAreToldOnce)
{
    const QString settings = LastingSettings::fileName();
    QFile::remove(settings);
    ASSERT_TRUE(QDir().mkpath(settings));
    const QString first = folder.path(QStringLiteral("first.png"));
    const QString second = folder.path(QStringLiteral("second.png"));
    QString told;

    answering([&] { choose("mnSave"); },
              {nameAndEnter(first), noteAndPress(&told, QStringLiteral("Return"))});
    answering([&] { choose("mnSave"); }, {nameAndEnter(second)});

    EXPECT_EQ(told,
              QStringLiteral("設定をファイル %1 に書き込めません。変えた設定は、次に起動したと"
                             "きには元に戻ります")
                  .arg(settings));
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_TRUE(QDir(settings).removeRecursively());
}

} // namespace
