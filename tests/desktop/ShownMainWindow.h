#pragma once

#include "Patience.h"
#include "X11Frames.h"
#include "windows/Main.h"

#include <QAction>
#include <QCoreApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

// A main window shown in the X server, framed by the window manager, as a person meets it; the
// commands are chosen from its menus.
class ShownMainWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<TfrmMain>();
        window->show();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return X11Frames::isFramed(*window) && window->windowHandle()->isExposed(); },
            kPatience));
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void choose(const char *item) const
    {
        window->findChild<QAction *>(QString::fromLatin1(item))->trigger();
    }

    std::unique_ptr<TfrmMain> window;
};
