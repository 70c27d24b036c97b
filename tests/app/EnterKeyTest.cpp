// Enter presses the focused push button in the program's windows, as Space does, although none of
// their buttons is a default button; Qt's own dialogs and the text box keep their own rules.
#include "tests/support/RowName.h"
#include "tests/windows/VolumeWindowFixture.h"
#include "windows/Version.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <string>

namespace {

// Chooses which window focusButton() opens.
enum class Window
{
    VolumeWindow,
    VersionWindow,
};

struct KeyRow
{
    std::string name;
    Window window;
    // The button's object name, not the text it shows.
    const char *button;
    Qt::Key key;
    // Qt marks the Enter of the keypad with KeypadModifier, so those rows carry it to match a real
    // key press.
    Qt::KeyboardModifiers modifiers;
};

class FocusedButton : public VolumeWindowFixture
{
protected:
    // Opens the window the row names and gives the named button the focus.
    QPushButton *focusButton(Window which, const char *name)
    {
        // Stays null if the window did not open. The caller then gets null and its assertion ends
        // the test.
        QWidget *form = nullptr;
        if (which == Window::VolumeWindow) {
            form = openVolume();
        } else {
            // The action only starts the opening; pending work has to run before frmVersion is
            // read.
            window->findChild<QAction *>(QStringLiteral("mnAbout"))->trigger();
            showPending();
            form = frmVersion;
        }
        if (!form) {
            return nullptr;
        }
        auto *button = form->findChild<QPushButton *>(QString::fromLatin1(name));
        if (button) {
            button->setFocus();
        }
        return button;
    }
};

// Adds the row to the fixture here, so that FocusedButton itself stays usable by the plain TEST_F
// tests below.
class EnterOnAButton : public FocusedButton, public testing::WithParamInterface<KeyRow>
{};

TEST_P(EnterOnAButton, PressesIt)
{
    const KeyRow &row = GetParam();
    QPushButton *button = focusButton(row.window, row.button);
    ASSERT_NE(button, nullptr);
    // A dialog clicks its default button on Enter by itself. Ruling that out shows that the press
    // comes from the focus.
    ASSERT_FALSE(button->isDefault());
    QSignalSpy clicks(button, &QPushButton::clicked);

    QTest::keyClick(button, row.key, row.modifiers);

    // Exactly one: none means that the key was ignored, two that it was handled twice. Only the
    // spy is read here, since the click may have closed the button's window.
    EXPECT_EQ(clicks.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Buttons, EnterOnAButton,
                         testing::Values(KeyRow{"BackByReturn", Window::VolumeWindow, "btnBack",
                                                Qt::Key_Return, Qt::NoModifier},
                                         KeyRow{"BackByKeypadEnter", Window::VolumeWindow,
                                                "btnBack", Qt::Key_Enter, Qt::KeypadModifier},
                                         KeyRow{"CloseByReturn", Window::VolumeWindow, "btnClose",
                                                Qt::Key_Return, Qt::NoModifier},
                                         KeyRow{"CloseByKeypadEnter", Window::VolumeWindow,
                                                "btnClose", Qt::Key_Enter, Qt::KeypadModifier},
                                         KeyRow{"OkByReturn", Window::VersionWindow, "btnOK",
                                                Qt::Key_Return, Qt::NoModifier},
                                         KeyRow{"OkByKeypadEnter", Window::VersionWindow, "btnOK",
                                                Qt::Key_Enter, Qt::KeypadModifier}),
                         RowName());

TEST_F(FocusedButton, EnterThatPressesOkGivesTheMainWindowBack)
{
    QPushButton *ok = focusButton(Window::VersionWindow, "btnOK");
    ASSERT_NE(ok, nullptr);
    // The main window is disabled while the version window is open. Without this check, finding it
    // enabled afterwards would prove nothing.
    ASSERT_FALSE(window->isEnabled());
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_TRUE(window->isEnabled());
    // The closed window may be released already or only hidden, and both are accepted.
    EXPECT_TRUE(frmVersion == nullptr || !frmVersion->isVisible());
}

TEST_F(FocusedButton, EscapeDoesNothingInTheVolumeWindow)
{
    QPushButton *close = focusButton(Window::VolumeWindow, "btnClose");
    ASSERT_NE(close, nullptr);
    // Becomes null when the window is deleted, so the check below does not touch a dangling
    // pointer.
    QPointer<QWidget> form = close->window();
    QSignalSpy clicks(close, &QPushButton::clicked);
    QTest::keyClick(close, Qt::Key_Escape);
    // A closed window may be released only later. Running those releases first keeps a window that
    // is about to go from passing as still open.
    runDeferredReleases();
    EXPECT_EQ(clicks.size(), 0);
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(FocusedButton, EnterInTheTextBoxPressesNoButton)
{
    TfrmVrellLen *form = openVolume();
    ASSERT_NE(form, nullptr);
    QSignalSpy backs(button(form, "btnBack"), &QPushButton::clicked);
    QSignalSpy closes(button(form, "btnClose"), &QPushButton::clicked);
    memo(form)->setFocus();
    // Return and the keypad's Enter are different keys to Qt, so both are tried.
    QTest::keyClick(memo(form), Qt::Key_Return);
    QTest::keyClick(memo(form), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(backs.size(), 0);
    EXPECT_EQ(closes.size(), 0);
    EXPECT_TRUE(form->isVisible());
}

TEST(QtDialogButtons, EnterStillPressesTheDefaultButtonOfAQtDialog)
{
    QDialog dialog;
    auto *confirm = new QPushButton(QStringLiteral("OK"), &dialog);
    auto *other = new QPushButton(QStringLiteral("その他"), &dialog);
    confirm->setDefault(true);
    // A focused button with autoDefault on would become the dialog's default itself and take the
    // Enter. With it off, "OK" stays the default.
    other->setAutoDefault(false);
    QSignalSpy confirms(confirm, &QPushButton::clicked);
    QSignalSpy others(other, &QPushButton::clicked);
    dialog.show();
    other->setFocus();

    // The key is sent to the focused button, which leaves it to the dialog, and the dialog clicks
    // its default button.
    QTest::keyClick(other, Qt::Key_Return);

    EXPECT_EQ(confirms.size(), 1);
    // This would be 1 if the rule of the program's own windows reached Qt's dialogs.
    EXPECT_EQ(others.size(), 0);
}

} // namespace
