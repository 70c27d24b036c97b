/*
 * Opens bleed-volume windows whose bar lengths are known beforehand and compares the painted
 * preview with bars worked out here. barLengths makes the lengths, openVolume queues them in the
 * random source before the menu action builds the window, and expectPreview scales the same
 * lengths by the slider position. Controls are found by their object names.
 */
#include "tests/windows/VolumeWindowFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <cstdint>

TfrmVrellLen *VolumeWindowFixture::openVolume()
{
    // Each length L is drawn as RandomSpan(1, 100), that is 1 + (L - 1).
    for (const int length : bars) {
        random.push(static_cast<std::uint32_t>(length - 1));
    }
    window->findChild<QAction *>(QStringLiteral("mnVolume"))->trigger();
    // frmVrellLen names the window opened last, so the pointer is taken now, before another
    // opening replaces it.
    TfrmVrellLen *opened = frmVrellLen;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(opened));
    showPending();
    return opened;
}

QSlider *VolumeWindowFixture::slider(TfrmVrellLen *form)
{
    return form->findChild<QSlider *>(QStringLiteral("tbVolume"));
}

QLineEdit *VolumeWindowFixture::memo(TfrmVrellLen *form)
{
    return form->findChild<QLineEdit *>(QStringLiteral("meVol"));
}

QWidget *VolumeWindowFixture::box(TfrmVrellLen *form)
{
    return form->findChild<QWidget *>(QStringLiteral("pbVrell"));
}

QPushButton *VolumeWindowFixture::button(TfrmVrellLen *form, const char *name)
{
    return form->findChild<QPushButton *>(QString::fromUtf8(name));
}

QRect VolumeWindowFixture::sliderPart(QSlider *tbVolume, QStyle::SubControl part)
{
    // QSlider's own initStyleOption is protected, so the option is filled from the public getters.
    QStyleOptionSlider option;
    option.initFrom(tbVolume);
    option.orientation = tbVolume->orientation();
    option.minimum = tbVolume->minimum();
    option.maximum = tbVolume->maximum();
    option.sliderPosition = tbVolume->sliderPosition();
    option.sliderValue = tbVolume->value();
    option.singleStep = tbVolume->singleStep();
    option.pageStep = tbVolume->pageStep();
    // A vertical slider draws its minimum at the bottom unless its appearance is inverted.
    option.upsideDown = !tbVolume->invertedAppearance();
    option.tickPosition = tbVolume->tickPosition();
    option.tickInterval = tbVolume->tickInterval();
    return tbVolume->style()->subControlRect(QStyle::CC_Slider, &option, part, tbVolume);
}

void VolumeWindowFixture::expectPreview(TfrmVrellLen *form, int position, QRgb colour) const
{
    // grab() paints the box, so a test that counts paints must read its count before calling this.
    // RGB32 pixels read as fully opaque, which lets them be compared with a QRgb as a whole.
    const QImage image = box(form)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(kColumns - 1, kPreviewHeight));
    for (int x = 0; x < image.width(); ++x) {
        // Integer division rounds down: a bar of 41 at position 37 gives 1517 / 100 = 15 pixels.
        const int length = bars[static_cast<std::size_t>(x)] * position / 100;
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y) {
            wrong += image.pixel(x, y) != (y < length ? colour : kWhite) ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0) << "column " << x << " with a bar of " << length;
    }
}

void VolumeWindowFixture::runDeferredReleases()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

qsizetype VolumeWindowFixture::liveWindows() const
{
    return window->findChildren<TfrmVrellLen *>().size();
}

std::vector<int> VolumeWindowFixture::barLengths()
{
    // 40 and 99 share no factor, so x * 40 % 99 runs through 0 to 98 without repeating.
    std::vector<int> lengths;
    // The first columns get 1, 41, 81 and 22; x = 47 gets the longest, 99.
    for (int x = 0; x < kColumns; ++x) {
        lengths.push_back(1 + x * 40 % 99);
    }
    return lengths;
}
