#include "tests/support/RowName.h"
#include "tests/windows/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QTimer>
#include <chrono>
#include <string>

namespace {

constexpr QColor kDefaultBleedColour(204, 0, 0);

class ColourCommand : public MainWindowFixture
{
protected:
    void choose() { window->findChild<QAction *>(QStringLiteral("mnColor"))->trigger(); }
    TColor bleedColor() const { return window->engine().store.bleedColor; }
};

struct AnswerRow
{
    std::string name;
    QDialog::DialogCode answer;
    TColor expected;
};

class ColourAnswer : public ColourCommand, public testing::WithParamInterface<AnswerRow>
{};

TEST_P(ColourAnswer, DialogStartsAtTheBleedColourAndOnlyOkChangesIt)
{
    QColor initial;
    window->setColorDialogRunner([&initial](QDialog &dialog) {
        auto &colours = static_cast<QColorDialog &>(dialog);
        initial = colours.currentColor();
        colours.setCurrentColor(QColor(10, 20, 30));
        dialog.done(GetParam().answer);
        return dialog.result();
    });
    choose();
    EXPECT_EQ(initial, kDefaultBleedColour);
    EXPECT_EQ(bleedColor(), GetParam().expected);

    // The next time the dialog starts at whatever colour is now in effect.
    window->engine().store.bleedColor = colorFromRgb(1, 2, 3);
    choose();
    EXPECT_EQ(initial, QColor(1, 2, 3));
}

INSTANTIATE_TEST_SUITE_P(Answers, ColourAnswer,
                         testing::Values(AnswerRow{"OkTakesTheChosenColour", QDialog::Accepted,
                                                   colorFromRgb(10, 20, 30)},
                                         AnswerRow{"CancelChangesNothing", QDialog::Rejected,
                                                   kDefaultBleedColor}),
                         RowName());

TEST_F(ColourCommand, BleedingGoesOnWhileTheDialogIsOpenAndDripsTakeTheNewColour)
{
    drag({{30, 40}, {31, 40}}, 3); // one cut pixel with three drip steps

    // Answers the real dialog from inside its own event loop, once the bleeding timer has ticked
    // there. The fail-safe only keeps a broken build from hanging; it never decides a passing run.
    QTimer *timer = bleedTimer();
    bool tickedWhileOpen = false;
    QColor initial;
    QTimer failSafe;
    failSafe.setSingleShot(true);
    QObject::connect(&failSafe, &QTimer::timeout, [] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            static_cast<QDialog *>(dialog)->reject();
        }
    });
    failSafe.start(std::chrono::seconds(30));
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no colour dialog is up";
            return;
        }
        initial = dialog->currentColor();
        random.push(0); // the dripping pixel moves on the tick
        auto answer = std::make_shared<QMetaObject::Connection>();
        *answer = QObject::connect(timer, &QTimer::timeout, dialog, [&, dialog, answer] {
            QObject::disconnect(*answer);
            tickedWhileOpen = true;
            timer->setInterval(std::chrono::hours(1));
            dialog->setCurrentColor(QColor(0, 0, 255));
            dialog->accept();
        });
        timer->setInterval(0);
    });
    choose();
    failSafe.stop();

    EXPECT_TRUE(tickedWhileOpen);
    EXPECT_EQ(initial, kDefaultBleedColour);
    EXPECT_EQ(bleedColor(), colorFromRgb(0, 0, 255));
    showPending();
    // The drip step taken while the dialog was up kept the old colour; the next takes the new one.
    EXPECT_EQ(shownPixel(30, 41), kBleed);
    EXPECT_EQ(picturePixel(30, 41), kBleed);
    random.push(0);
    tick();
    showPending();
    EXPECT_EQ(shownPixel(30, 42), 0xff0000ffu);
    EXPECT_EQ(picturePixel(30, 42), 0xff0000ffu);
    EXPECT_EQ(shownPixel(30, 40), kBleed);
}

} // namespace
