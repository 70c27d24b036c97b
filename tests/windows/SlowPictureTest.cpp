// A picture of a foreign format is read by the decoding helper while the window goes on: the
// bleeding does not wait for it, the pointer tells after a moment that something is under way,
// and what the user does meanwhile drops it. A stand-in helper that never answers makes the
// reading as slow as a test needs.

#include "files/PictureDialog.h"
#include "files/PicturePreview.h"
#include "sandbox/HelperProgram.h"
#include "tests/windows/FileCommandsFixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <chrono>

namespace {

// Longer than any test here waits: a reading that ends before it was dropped, not waited for.
constexpr int kStandInSeconds = 20;

class SlowPicture : public FileCommandsFixture
{
protected:
    void SetUp() override
    {
        FileCommandsFixture::SetUp();
        previousHelper = HelperProgram::path();
        standIn = folder.path(QStringLiteral("slow-helper"));
        QFile script(standIn);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep " + QByteArray::number(kStandInSeconds) + "\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        HelperProgram::setPath(QFile::encodeName(standIn).toStdString());
        slowPng = folder.writeBytes(QStringLiteral("slow.png"),
                                    QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0'));
    }

    void TearDown() override
    {
        HelperProgram::setPath(previousHelper);
        FileCommandsFixture::TearDown();
    }

    void startOpening(const QString &fileName)
    {
        openDialog.confirm(fileName);
        window->findChild<QAction *>(QStringLiteral("mnOpen"))->trigger();
    }

    std::string previousHelper;
    QString standIn;
    QString slowPng;
};

TEST_F(SlowPicture, OpenReturnsAtOnceAndTheBleedingGoesOnWhileItIsRead)
{
    drag({{10, 10}, {20, 10}}, 5);
    QElapsedTimer clock;
    clock.start();

    startOpening(slowPng);

    EXPECT_LT(clock.elapsed(), kStandInSeconds * 1000 / 2) << "Open waited for the helper";
    EXPECT_TRUE(window->isLoadingPicture());
    EXPECT_TRUE(bleedTimer()->isActive());
    const QRgb below = picturePixel(10, 11);
    // Each of the cut's ten pixels drips at the next tick.
    random.push(0, 10);
    tick();
    EXPECT_NE(picturePixel(10, 11), below) << "no drip ran while the picture was read";
    // After a moment the pointer says that the program is busy.
    EXPECT_TRUE(QTest::qWaitFor([] {
        return QGuiApplication::overrideCursor() &&
               QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
    }));
}

TEST_F(SlowPicture, NewDropsThePictureBeingRead)
{
    startOpening(slowPng);
    ASSERT_TRUE(window->isLoadingPicture());

    choose("mnNew");

    EXPECT_FALSE(window->isLoadingPicture());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window->borderStyle(), TfrmMain::BorderStyle::bsSizeable);
    EXPECT_TRUE(reports.empty());
}

TEST_F(SlowPicture, AnotherOpenDropsThePictureBeingReadForItsOwn)
{
    startOpening(slowPng);
    ASSERT_TRUE(window->isLoadingPicture());
    const QString bitmap = folder.writePicture(QStringLiteral("quick.bmp"), {30, 20});

    open(bitmap);

    EXPECT_FALSE(window->isLoadingPicture());
    EXPECT_EQ(pictureSize(), QSize(30, 20));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(SlowPicture, PreviewOfAFileMovedAwayFromIsDropped)
{
    PictureDialog dialog(PictureDialog::Purpose::OpenPicture);
    PicturePreview *preview = dialog.preview();
    ASSERT_NE(preview, nullptr);
    QElapsedTimer clock;
    clock.start();

    emit dialog.currentChanged(slowPng);
    EXPECT_TRUE(preview->isReading());
    emit dialog.currentChanged(folder.writePicture(QStringLiteral("next.bmp"), {7, 5}));

    EXPECT_LT(clock.elapsed(), kStandInSeconds * 1000 / 2) << "the preview waited for the helper";
    EXPECT_FALSE(preview->isReading());
    EXPECT_EQ(preview->thumbnail().size(), QSize(7, 5));
}

} // namespace
