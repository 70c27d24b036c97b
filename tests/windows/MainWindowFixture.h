#pragma once

#include "tests/support/ScriptedFileDialog.h"
#include "tests/support/ScriptedRandom.h"
#include "windows/Main.h"

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <gtest/gtest.h>
#include <memory>

class QTimer;

inline constexpr QRgb kWhite = 0xffffffffu;
// The default bleed colour as the screen and the picture hold it.
inline constexpr QRgb kBleed = 0xffcc0000u;

// A shown main window with a scripted random source, driven by simulated input. Mouse positions
// are client coordinates; they reach the window the way the window system's events do.
class MainWindowFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Ends the window and shows the next run's, which starts with the settings this run left.
    void restart();

    void press(QPoint client, Qt::MouseButton button = Qt::LeftButton);
    void move(QPoint client);
    void release(QPoint client, Qt::MouseButton button = Qt::LeftButton);
    // A drag from one point to the next with the left button; every traced pixel gets dripLength.
    void drag(std::initializer_list<QPoint> path, int dripLength = 1);
    // One tick of tmVrell, delivered as the timer itself receives it; none while it is stopped.
    void tick();
    QTimer *bleedTimer() const;

    // Runs the queued flushes and then the paints they asked for.
    static void showPending();
    // What the client area shows on the screen now.
    QImage shown() const;
    QRgb shownPixel(int x, int y) const { return shown().pixel(x, y); }
    QRgb picturePixel(int x, int y) const { return window->picture().pixel(x, y); }

    ScriptedRandom random;
    // Open's and Save's dialogs; they cancel unless a test scripts another answer.
    ScriptedFileDialog openDialog;
    ScriptedFileDialog saveDialog;
    std::unique_ptr<TfrmMain> window;

private:
    void start();
};
