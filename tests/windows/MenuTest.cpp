/*
 * Checks the main window's menu in three ways, through a live window from the fixture. First, a
 * table of expected items is compared with the actions found by object name. Then real key presses
 * are sent to the main window and to a second window it owns, and a spy on the item's triggered
 * signal counts the results. Last, the exit item runs inside a real event loop, which has to end
 * because of it.
 */
#include "tests/support/RowName.h"
#include "tests/windows/MainWindowFixture.h"
#include "windows/ErrorGuard.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>

namespace {

struct ItemRow
{
    std::string name; // the item's object name
    // Object name of the menu that holds the item. A name that no QMenu bears stands for the menu
    // bar, see parentActions().
    const char *parent;
    // Empty for a separator, whose text is then not compared.
    const char *caption;
    // Empty when the item must have no shortcut: an empty text gives an empty QKeySequence, which
    // equals that of an action without one.
    const char *shortcut;
};

// The whole menu, in order.
const ItemRow kItems[] = {
    {"mnFile", "MainMenu", "ファイル(&F)", ""},
    {"mnNew", "mnFile", "新規作成(&N)", "Ctrl+N"},
    {"mnOpen", "mnFile", "開く(&O)", "Ctrl+O"},
    {"mnDesktop", "mnFile", "デスクトップを切る(&D)", "Ctrl+D"},
    {"mnSave", "mnFile", "保存(&S)", "Ctrl+S"},
    {"mnRecord", "mnFile", "録画を開始(&R)", "Ctrl+R"},
    {"N1", "mnFile", "", ""},
    {"mnExit", "mnFile", "終了(&X)", "Alt+F4"},
    {"mnEdit", "MainMenu", "編集(&E)", ""},
    {"mnCopy", "mnEdit", "コピー(&C)", "Ctrl+C"},
    {"mnPaste", "mnEdit", "貼り付け(&P)", "Ctrl+V"},
    {"mnCustom", "MainMenu", "設定(&C)", ""},
    {"mnColor", "mnCustom", "血の色(&C)", ""},
    {"mnVolume", "mnCustom", "血の量(&V)", ""},
    {"mnSound", "mnCustom", "効果音(&S)", ""},
    {"Help1", "MainMenu", "ヘルプ(&H)", ""},
    {"mnContents", "Help1", "目次(&C)", "F1"},
    {"N2", "Help1", "", ""},
    {"mnAbout", "Help1", "バージョン情報(&A)", ""},
};

class Menu : public MainWindowFixture, public testing::WithParamInterface<ItemRow>
{
protected:
    // The action that stands for the item in its parent: a menu's own action for a menu.
    QAction *itemAction(const QString &name) const
    {
        // Menus are tried first because a QMenu does not pass its object name on to its
        // menuAction(), so a search for a QAction would miss it.
        if (auto *menu = window->findChild<QMenu *>(name)) {
            return menu->menuAction();
        }
        return window->findChild<QAction *>(name);
    }
    QList<QAction *> parentActions(const QString &parent) const
    {
        if (auto *menu = window->findChild<QMenu *>(parent)) {
            return menu->actions();
        }
        return window->menuBar()->actions();
    }
};

TEST_P(Menu, ItemHasItsCaptionShortcutAndPlace)
{
    const ItemRow &row = GetParam();
    QAction *action = itemAction(QString::fromStdString(row.name));
    ASSERT_NE(action, nullptr);
    const QString caption = QString::fromUtf8(row.caption);
    EXPECT_EQ(action->isSeparator(), caption.isEmpty());
    if (!caption.isEmpty()) {
        EXPECT_EQ(action->text(), caption);
    }
    EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromUtf8(row.shortcut)));

    // Its place among its siblings is its place in the table.
    QList<QAction *> expectedSiblings;
    // For the row mnCopy this gathers mnCopy and mnPaste, so mnEdit must hold exactly these two in
    // this order. An extra, missing or moved action fails every row with that parent.
    for (const ItemRow &other : kItems) {
        if (std::string(other.parent) == row.parent) {
            expectedSiblings.append(itemAction(QString::fromStdString(other.name)));
        }
    }
    EXPECT_EQ(parentActions(QString::fromUtf8(row.parent)), expectedSiblings);
}

INSTANTIATE_TEST_SUITE_P(Items, Menu, testing::ValuesIn(kItems), RowName());

struct ShortcutRow
{
    std::string name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// The keys repeat shortcut texts from kItems, so a changed shortcut has to be changed in both
// tables. mnPaste has no row here.
const ShortcutRow kShortcuts[] = {
    {"mnNew", Qt::Key_N, Qt::ControlModifier},     {"mnOpen", Qt::Key_O, Qt::ControlModifier},
    {"mnDesktop", Qt::Key_D, Qt::ControlModifier}, {"mnSave", Qt::Key_S, Qt::ControlModifier},
    {"mnContents", Qt::Key_F1, Qt::NoModifier},    {"mnRecord", Qt::Key_R, Qt::ControlModifier},
    {"mnCopy", Qt::Key_C, Qt::ControlModifier},    {"mnExit", Qt::Key_F4, Qt::AltModifier},
};

class Shortcut : public MainWindowFixture, public testing::WithParamInterface<ShortcutRow>
{
protected:
    // The offscreen platform has no screen to capture: the desktop command's error box is noted
    // instead of shown.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ErrorGuard::setReporter([](const QString &) {});
    }
    void TearDown() override
    {
        // The failed capture is reported from an event of its own, queued by another.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isCapturingDesktop(); }));
        showPending();
        // Put back only after the pending events have run; earlier, a late capture failure would
        // open a real error box.
        ErrorGuard::setReporter(&ErrorGuard::showErrorBox);
        MainWindowFixture::TearDown();
    }
    QAction *item() const
    {
        return window->findChild<QAction *>(QString::fromStdString(GetParam().name));
    }
    void pressShortcutIn(QWidget *target) const
    {
        QTest::keyClick(target, GetParam().key, GetParam().modifiers);
    }
};

TEST_P(Shortcut, ReachesItsItemFromTheMainWindow)
{
    // The spy must exist before the press, as it counts only later signals. If two actions claimed
    // the same key, Qt would call it ambiguous and trigger neither, giving 0.
    QSignalSpy triggered(item(), &QAction::triggered);
    pressShortcutIn(window.get());
    EXPECT_EQ(triggered.count(), 1);
}

TEST_P(Shortcut, ReachesItsItemFromAnotherWindowOfTheProgram)
{
    // Qt::Window makes this a top-level window although it has a parent. As a local it is
    // destroyed, and leaves its parent, before the fixture's window goes.
    QWidget other(window.get(), Qt::Window);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QSignalSpy triggered(item(), &QAction::triggered);
    pressShortcutIn(&other);
    EXPECT_EQ(triggered.count(), 1);
}

TEST_P(Shortcut, DoesNothingWhileTheMainWindowIsDisabled)
{
    QWidget other(window.get(), Qt::Window);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    window->setEnabled(false);
    QSignalSpy triggered(item(), &QAction::triggered);
    // One spy covers both presses, so a count of 0 rules out either window reaching the item.
    pressShortcutIn(&other);
    pressShortcutIn(window.get());
    EXPECT_EQ(triggered.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, Shortcut, testing::ValuesIn(kShortcuts), RowName());

class ExitCommand : public MainWindowFixture
{
protected:
    // Starts the program's event loop, runs action in it, and tells whether the loop then ended.
    // The fail-safe only keeps a broken build from hanging; it never decides a passing run.
    static bool programEndsAfter(const std::function<void()> &action)
    {
        // Stays true unless the fail-safe fires, so any other end of the loop counts as the
        // program's own.
        bool ended = true;
        QTimer failSafe;
        failSafe.setSingleShot(true);
        QObject::connect(&failSafe, &QTimer::timeout, [&ended] {
            ended = false;
            QCoreApplication::quit();
        });
        failSafe.start(std::chrono::seconds(30));
        // Queued so that action runs once exec() has started: a quit requested before that has no
        // effect, and the loop would run on until the fail-safe.
        QTimer::singleShot(0, action);
        QApplication::exec();
        return ended;
    }
};

TEST_F(ExitCommand, ItemClosesTheMainWindowAndSoEndsTheProgram)
{
    // A window the main window owns does not keep the program alive.
    QWidget owned(window.get(), Qt::Window);
    owned.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owned));
    EXPECT_TRUE(programEndsAfter(
        [this] { window->findChild<QAction *>(QStringLiteral("mnExit"))->trigger(); }));
    // The end of the loop alone does not prove that the window closed, so that is checked too.
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ExitCommand, ShortcutEndsTheProgramFromAnotherWindow)
{
    QWidget other(window.get(), Qt::Window);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    EXPECT_TRUE(
        programEndsAfter([&other] { QTest::keyClick(&other, Qt::Key_F4, Qt::AltModifier); }));
    // The key went to the other window, yet the main window is the one that must have closed.
    EXPECT_FALSE(window->isVisible());
}

} // namespace
