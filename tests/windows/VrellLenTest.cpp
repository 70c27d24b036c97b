/*
 * Works the bleed-volume window by keys, mouse, buttons and close box, and follows one position
 * through four places: the slider, the text, the engine's bleedVolume and the painted preview. The
 * engine's volume is shared by all open windows, while each window has its own slider and text.
 * Paint events on the preview box serve as a count of how often a change was carried out. The
 * later tests cover lifetime: a closed window is freed by a deferred delete, and frmVrellLen
 * follows the newest window.
 */
#include "tests/support/EventCounter.h"
#include "tests/support/RowName.h"
#include "tests/windows/VolumeWindowFixture.h"

#include <QAction>
#include <QColor>
#include <QColorDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QWindow>
#include <cstdint>
#include <string>
#include <vector>

// What the bleed-volume window does: the slider, the preview, Back and Close.
namespace {

class VolumeWindow : public VolumeWindowFixture
{};

TEST_F(VolumeWindow, OpensAtTheDefaultVolumeWithEightyOneBarsInTheBleedColourOnWhite)
{
    TfrmVrellLen *form = openVolume();
    EXPECT_EQ(slider(form)->value(), 100);
    EXPECT_EQ(memo(form)->text(), QStringLiteral("100"));
    EXPECT_EQ(volume(), 100);
    // Every bar length is drawn as RandomSpan(1, 100).
    EXPECT_EQ(random.bounds(), std::vector<std::uint32_t>(kColumns, 99u));
    expectPreview(form, 100);
}

TEST_F(VolumeWindow, OpensAtTheVolumeInEffect)
{
    // Set before opening, because the window takes its starting position from the store.
    window->engine().store.bleedVolume = 37;
    TfrmVrellLen *form = openVolume();
    EXPECT_EQ(slider(form)->value(), 37);
    EXPECT_EQ(memo(form)->text(), QStringLiteral("37"));
    // Setting up the slider must not write a volume of its own into the store.
    EXPECT_EQ(volume(), 37);
    expectPreview(form, 37);
}

TEST_F(VolumeWindow, OpensAtZeroShowingZero)
{
    // Zero is a volume like the others and must not be taken for a missing one and replaced by
    // 100.
    window->engine().store.bleedVolume = 0;
    TfrmVrellLen *form = openVolume();
    EXPECT_EQ(slider(form)->value(), 0);
    EXPECT_EQ(memo(form)->text(), QStringLiteral("0"));
    expectPreview(form, 0);
}

struct PositionRow
{
    std::string name;
    int position;
};

class VolumePreview : public VolumeWindowFixture, public testing::WithParamInterface<PositionRow>
{};

TEST_P(VolumePreview, ScalesEveryBarByThePositionOverAHundredRoundedDown)
{
    TfrmVrellLen *form = openVolume();
    // The position is set from code here, without key or mouse, and still has to reach the text,
    // the volume and the preview.
    slider(form)->setValue(GetParam().position);
    EXPECT_EQ(memo(form)->text(), QString::number(GetParam().position));
    EXPECT_EQ(volume(), GetParam().position);
    // A bar of 41 shows 2050 / 100 = 20 pixels at 50 and 8159 / 100 = 81 at 199. The longest bar,
    // 99, doubles to 198 and still fits the 200-pixel height.
    expectPreview(form, GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(Positions, VolumePreview,
                         testing::Values(PositionRow{"ZeroIsEmpty", 0},
                                         PositionRow{"OneShowsOnlyTheLongestBar", 1},
                                         PositionRow{"FiftyHalves", 50},
                                         PositionRow{"OneHundredNinetyNine", 199},
                                         PositionRow{"TwoHundredDoubles", 200}),
                         RowName());

struct KeyRow
{
    std::string name;
    Qt::Key key;
    int from;
    int to;
};

class VolumeSliderKey : public VolumeWindowFixture, public testing::WithParamInterface<KeyRow>
{};

// Each key press is one scroll notification: tbVolumeChange runs once for it, also where the
// slider stays, and so puts the position back into the text, the volume and the preview.
TEST_P(VolumeSliderKey, MovesTheSliderAndRunsTheChangeOnce)
{
    const KeyRow &row = GetParam();
    TfrmVrellLen *form = openVolume();
    slider(form)->setValue(row.from);
    // Text and volume are spoiled only after the slider has been placed, since placing it could
    // put them right again. What is read below can then come only from the key press.
    memo(form)->setText(QStringLiteral("typed over"));
    window->engine().store.bleedVolume = 123; // as another window would have set it
    EventCounter paints(box(form), QEvent::Paint);

    QTest::keyClick(slider(form), row.key);
    EXPECT_EQ(slider(form)->value(), row.to);
    EXPECT_EQ(memo(form)->text(), QString::number(row.to));
    EXPECT_EQ(volume(), row.to);
    // A key that moves the slider both changes its value and counts as a scroll. One paint shows
    // that the change did not run once for each.
    EXPECT_EQ(paints.count(), 1);
}

// The minimum is at the top, so Down and Page Down raise the value, by the single step of 1 and
// the page step of 2. The last two rows start at an end of the range, where the value cannot move.
INSTANTIATE_TEST_SUITE_P(
    Keys, VolumeSliderKey,
    testing::Values(KeyRow{"DownGoesOneTowardTheBottom", Qt::Key_Down, 100, 101},
                    KeyRow{"UpGoesOneTowardTheTop", Qt::Key_Up, 100, 99},
                    KeyRow{"PageDownGoesTwoDown", Qt::Key_PageDown, 100, 102},
                    KeyRow{"PageUpGoesTwoUp", Qt::Key_PageUp, 100, 98},
                    KeyRow{"HomeGoesToTheTop", Qt::Key_Home, 100, 0},
                    KeyRow{"EndGoesToTheBottom", Qt::Key_End, 100, 200},
                    KeyRow{"LeftGoesOneTowardTheTop", Qt::Key_Left, 100, 99},
                    KeyRow{"RightGoesOneTowardTheBottom", Qt::Key_Right, 100, 101},
                    KeyRow{"UpAtTheTopStays", Qt::Key_Up, 0, 0},
                    KeyRow{"PageDownAtTheBottomStays", Qt::Key_PageDown, 200, 200}),
    RowName());

TEST_F(VolumeWindow, EndOfADragRunsTheChangeWhereverItLeavesTheSlider)
{
    TfrmVrellLen *form = openVolume();
    QSlider *tbVolume = slider(form);
    const QPoint handle = sliderPart(tbVolume, QStyle::SC_SliderHandle).center();
    memo(form)->setText(QStringLiteral("typed over"));
    EventCounter paints(box(form), QEvent::Paint);

    QTest::mousePress(tbVolume, Qt::LeftButton, {}, handle);
    EXPECT_TRUE(tbVolume->isSliderDown());
    // Press and release hit the same point, so the value never changes. Only the end of the drag
    // can replace the typed text with 100.
    QTest::mouseRelease(tbVolume, Qt::LeftButton, {}, handle);
    EXPECT_EQ(tbVolume->value(), 100);
    EXPECT_EQ(memo(form)->text(), QStringLiteral("100"));
    EXPECT_EQ(paints.count(), 1);
}

TEST_F(VolumeWindow, DraggingDownRaisesTheVolumeAsTheHandleMoves)
{
    TfrmVrellLen *form = openVolume();
    QSlider *tbVolume = slider(form);
    const QPoint handle = sliderPart(tbVolume, QStyle::SC_SliderHandle).center();
    EventCounter paints(box(form), QEvent::Paint);

    QTest::mousePress(tbVolume, Qt::LeftButton, {}, handle);
    QTest::mouseMove(tbVolume, handle + QPoint(0, 40));
    // How much 40 pixels are worth depends on the handle and groove of the style, so the value
    // reached is read instead of being fixed in the test.
    const int dragged = tbVolume->value();
    EXPECT_GT(dragged, 100);
    EXPECT_EQ(memo(form)->text(), QString::number(dragged));
    EXPECT_EQ(volume(), dragged);
    EXPECT_EQ(paints.count(), 1);

    QTest::mouseRelease(tbVolume, Qt::LeftButton, {}, handle + QPoint(0, 40));
    EXPECT_EQ(tbVolume->value(), dragged);
    // The release repaints once more although the value stays as it was: the move and the end of
    // the drag each run the change.
    EXPECT_EQ(paints.count(), 2);
}

TEST_F(VolumeWindow, AtZeroLaterCutsDoNotDrip)
{
    TfrmVrellLen *form = openVolume();
    QTest::keyClick(slider(form), Qt::Key_Home);
    ASSERT_EQ(volume(), 0);
    expectPreview(form, 0);

    // RandomSpan(1, 0) gives 0 whatever the source answers.
    drag({{30, 40}, {33, 40}});
    const CutPointStore &store = window->engine().store;
    // cutIndex marks the newest cut point, so going back 0, 1 and 2 covers the three pixels of
    // this drag, x = 30 to 32.
    for (int back = 0; back < 3; ++back) {
        EXPECT_EQ(store.dripLeft[store.cutIndex - back], 0) << back;
    }
    // With no drip steps left, this tick must leave the row below the cut white.
    tick();
    showPending();
    for (int x = 30; x <= 32; ++x) {
        EXPECT_EQ(shownPixel(x, 40), kBleed) << x;
        EXPECT_EQ(shownPixel(x, 41), kWhite) << x;
    }
}

TEST_F(VolumeWindow, BackAfterAMoveRestoresSliderTextAndVolume)
{
    TfrmVrellLen *form = openVolume();
    QTest::keyClick(slider(form), Qt::Key_End);
    ASSERT_EQ(volume(), 200);

    QTest::mouseClick(button(form, "btnBack"), Qt::LeftButton);
    EXPECT_EQ(slider(form)->value(), 100);
    EXPECT_EQ(memo(form)->text(), QStringLiteral("100"));
    EXPECT_EQ(volume(), 100);
    // The longest bar had grown to 198 pixels at 200 and must be back at 99.
    expectPreview(form, 100);
}

TEST_F(VolumeWindow, BackPutsThisWindowsOpeningVolumeBackIntoEffect)
{
    TfrmVrellLen *first = openVolume();
    TfrmVrellLen *second = openVolume();
    // Both windows opened at 100. This key sets the shared volume to 0, while the first window's
    // slider stays at 100. Back in that window therefore changes no slider value, and has to write
    // text and volume all the same.
    QTest::keyClick(slider(second), Qt::Key_Home);
    memo(first)->setText(QStringLiteral("typed over"));
    ASSERT_EQ(volume(), 0);

    // The first window's slider never moved, yet Back makes its volume the one in effect.
    QTest::mouseClick(button(first, "btnBack"), Qt::LeftButton);
    EXPECT_EQ(memo(first)->text(), QStringLiteral("100"));
    EXPECT_EQ(volume(), 100);
}

TEST_F(VolumeWindow, NewBleedColourShowsAtThePreviewsNextRepaint)
{
    TfrmVrellLen *form = openVolume();
    EventCounter paints(box(form), QEvent::Paint);
    // The runner answers in the user's place: it picks blue, accepts and hands back the result, so
    // the trigger below does not wait for input.
    window->setColorDialogRunner([](QDialog &dialog) {
        static_cast<QColorDialog &>(dialog).setCurrentColor(QColor(0, 0, 255));
        dialog.accept();
        return dialog.result();
    });
    window->findChild<QAction *>(QStringLiteral("mnColor"))->trigger();
    showPending();
    // Read before expectPreview, whose grab paints the box. Up to here the new colour alone has
    // caused no repaint.
    EXPECT_EQ(paints.count(), 0);
    expectPreview(form, 100, 0xff0000ffu);
}

// The text box and the slider take many keys for themselves, but not the menu's shortcuts.
TEST_F(VolumeWindow, MenuShortcutsActWhileItsControlsHaveTheKeyboard)
{
    TfrmVrellLen *form = openVolume();
    QAction *mnNew = window->findChild<QAction *>(QStringLiteral("mnNew"));
    QSignalSpy triggered(mnNew, &QAction::triggered);
    for (QWidget *control :
         {static_cast<QWidget *>(memo(form)), static_cast<QWidget *>(slider(form))}) {
        QTest::keyClick(control, Qt::Key_N, Qt::ControlModifier);
    }
    // Ctrl+N goes once to the text box and once to the slider, so 2 means that neither kept it.
    // The value and text checked next show that neither took the key as input either.
    EXPECT_EQ(triggered.count(), 2);
    EXPECT_EQ(slider(form)->value(), 100);
    EXPECT_EQ(memo(form)->text(), QStringLiteral("100"));
}

TEST_F(VolumeWindow, TwoWindowsOpenAtOnceAtOnePlaceAndEachCloseReleasesItsOwn)
{
    QPointer<TfrmVrellLen> first = openVolume();
    QPointer<TfrmVrellLen> second = openVolume();
    ASSERT_NE(first, second);
    // The global names the window opened last; the first one can then be reached only through the
    // test's own pointer.
    EXPECT_EQ(frmVrellLen, second);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(first->frameGeometry(), second->frameGeometry());

    QTest::mouseClick(button(first, "btnClose"), Qt::LeftButton);
    runDeferredReleases();
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());
    // Closing the older window must not clear the global, which belongs to the newer one. It
    // becomes null only after that one is closed too.
    EXPECT_EQ(frmVrellLen, second);

    QTest::mouseClick(button(second, "btnClose"), Qt::LeftButton);
    runDeferredReleases();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(frmVrellLen, nullptr);
    EXPECT_EQ(liveWindows(), 0);
}

TEST_F(VolumeWindow, CloseBoxReleasesTheWindow)
{
    QPointer<TfrmVrellLen> form = openVolume();
    // Closing goes through the native window, as from the window system, and not through btnClose.
    form->windowHandle()->close();
    runDeferredReleases();
    EXPECT_TRUE(form.isNull());
}

TEST_F(VolumeWindow, OpeningAndClosingManyTimesLeavesNoWindowBehind)
{
    for (int round = 0; round < 40; ++round) {
        TfrmVrellLen *form = openVolume();
        // Even rounds use the close box and odd rounds the button, 20 times each, so both ways
        // have to free the window.
        if (round % 2 == 0) {
            form->windowHandle()->close();
        } else {
            QTest::mouseClick(button(form, "btnClose"), Qt::LeftButton);
        }
        runDeferredReleases();
        // Counted among the main window's children in every round, so the message names the first
        // round that leaves a window behind.
        ASSERT_EQ(liveWindows(), 0) << "round " << round;
    }
}

TEST_F(VolumeWindow, WindowsStillOpenGoWithTheMainWindow)
{
    QPointer<TfrmVrellLen> first = openVolume();
    QPointer<TfrmVrellLen> second = openVolume();
    // Destroying the main window deletes its child windows immediately, so no deferred release has
    // to run before the checks.
    window.reset();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(frmVrellLen, nullptr);
}

} // namespace
