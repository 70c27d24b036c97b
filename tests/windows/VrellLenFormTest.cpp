/*
 * Checks how the bleed-volume window is set up: its frame and place, the geometry and texts of its
 * controls, the order in which Tab visits them and the range of its slider. Each test opens a new
 * window through the fixture and finds the controls by object name. The slider test also clicks
 * the groove, since the direction in which values grow shows only in use.
 */
#include "tests/support/RowName.h"
#include "tests/windows/VolumeWindowFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <string>
#include <vector>

// How the bleed-volume window and its controls are laid out and set up.
namespace {

class VolumeWindowForm : public VolumeWindowFixture
{};

TEST_F(VolumeWindowForm, FloatsAtItsPlaceWithItsCaptionAndAFixedDialogFrame)
{
    TfrmVrellLen *form = openVolume();
    ASSERT_NE(form, nullptr);
    // With a parent and still a window of its own, the form floats apart from the main window but
    // is deleted along with it.
    EXPECT_EQ(form->parentWidget(), window.get());
    EXPECT_TRUE(form->isWindow());
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("血の量調整"));
    // The position includes the window frame and the size does not: (216, 96) is the outer corner,
    // 136 by 304 the area inside.
    EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(216, 96));
    EXPECT_EQ(form->size(), QSize(136, 304));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    const Qt::WindowFlags flags = form->windowFlags();
    // The window type is a value spread over several bits, so it is masked out and compared whole
    // instead of being tested as a single flag.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form->font(), window->font());
}

struct ControlRow
{
    std::string name;
    QRect geometry;
};

class VolumeWindowControl : public VolumeWindowFixture,
                            public testing::WithParamInterface<ControlRow>
{};

TEST_P(VolumeWindowControl, SitsAtItsDesignedPlace)
{
    TfrmVrellLen *form = openVolume();
    auto *control = form->findChild<QWidget *>(QString::fromStdString(GetParam().name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(), GetParam().geometry);
}

// Places are relative to the form's client area. The slider ends at 8 + 289 = 297, level with the
// lower edge of btnClose at 272 + 25.
INSTANTIATE_TEST_SUITE_P(Controls, VolumeWindowControl,
                         testing::Values(ControlRow{"pbVrell", {8, 8, 81, 200}},
                                         ControlRow{"btnBack", {8, 240, 81, 25}},
                                         ControlRow{"btnClose", {8, 272, 81, 25}},
                                         ControlRow{"tbVolume", {96, 8, 33, 289}},
                                         ControlRow{"meVol", {8, 216, 81, 17}}),
                         RowName());

TEST_F(VolumeWindowForm, ControlsCarryTheirTextsAndTabOrder)
{
    TfrmVrellLen *form = openVolume();
    EXPECT_EQ(button(form, "btnBack")->text(), QStringLiteral("戻す(&B)"));
    EXPECT_EQ(button(form, "btnClose")->text(), QStringLiteral("閉じる(&C)"));
    EXPECT_EQ(memo(form)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_FALSE(memo(form)->isReadOnly());
    EXPECT_EQ(box(form)->focusPolicy(), Qt::NoFocus);

    const std::vector<QWidget *> order = {button(form, "btnBack"), button(form, "btnClose"),
                                          slider(form), memo(form)};
    for (std::size_t i = 0; i < order.size(); ++i) {
        QWidget *next = order[i]->nextInFocusChain();
        // The focus chain also holds widgets that take no focus, such as the preview box. They are
        // skipped to find where Tab would land.
        while (next->focusPolicy() == Qt::NoFocus) {
            next = next->nextInFocusChain();
        }
        // The remainder wraps the last control, the text box, round to btnBack.
        EXPECT_EQ(next, order[(i + 1) % order.size()]) << "after " << i;
    }
}

TEST_F(VolumeWindowForm, SliderRunsFrom0AtTheTopTo200WithTicksOnTheLeftEvery10)
{
    QSlider *tbVolume = slider(openVolume());
    EXPECT_EQ(tbVolume->orientation(), Qt::Vertical);
    EXPECT_EQ(tbVolume->minimum(), 0);
    EXPECT_EQ(tbVolume->maximum(), 200);
    EXPECT_EQ(tbVolume->tickPosition(), QSlider::TicksLeft);
    EXPECT_EQ(tbVolume->tickInterval(), 10);
    EXPECT_EQ(tbVolume->singleStep(), 1);
    EXPECT_EQ(tbVolume->pageStep(), 2);

    // A click on the groove above the handle moves toward the minimum, below it toward the
    // maximum.
    const QRect groove = sliderPart(tbVolume, QStyle::SC_SliderGroove);
    // Only the direction is checked, because a style may move by a page or jump to the clicked
    // point. The window opened at 100, and the value is set back to 100 before the second click so
    // that both start from the middle.
    QTest::mouseClick(tbVolume, Qt::LeftButton, {}, QPoint(groove.center().x(), groove.top() + 1));
    EXPECT_LT(tbVolume->value(), 100);
    tbVolume->setValue(100);
    QTest::mouseClick(tbVolume, Qt::LeftButton, {},
                      QPoint(groove.center().x(), groove.bottom() - 1));
    EXPECT_GT(tbVolume->value(), 100);
}

} // namespace
