#pragma once

#include "tests/windows/MainWindowFixture.h"
#include "windows/VrellLen.h"

#include <QRect>
#include <QRgb>
#include <QStyle>
#include <vector>

class QLineEdit;
class QPushButton;
class QSlider;

// A shown main window, as MainWindowFixture gives it, from which the tests open bleed-volume
// windows through the menu. Every window opened gets the same known bar lengths.
class VolumeWindowFixture : public MainWindowFixture
{
protected:
    // One bar per column of the 81-pixel preview, and one more just outside it.
    static constexpr int kColumns = 82;
    static constexpr int kPreviewHeight = 200;

    // Chooses Settings, volume, as the menu does, and waits until the window shows.
    TfrmVrellLen *openVolume();

    static QSlider *slider(TfrmVrellLen *form);
    static QLineEdit *memo(TfrmVrellLen *form);
    static QWidget *box(TfrmVrellLen *form);
    static QPushButton *button(TfrmVrellLen *form, const char *name);
    // Where the slider's style draws one of its parts, such as the handle or the groove.
    static QRect sliderPart(QSlider *tbVolume, QStyle::SubControl part);

    int volume() const { return window->engine().store.bleedVolume; }
    // Checks that the preview, painted now, shows white columns that each carry a bar of
    // bars[x] * position / 100 pixels from the top in colour.
    void expectPreview(TfrmVrellLen *form, int position, QRgb colour = kBleed) const;

    // Runs the deferred releases, as the event loop does once the current event is done with.
    static void runDeferredReleases();
    qsizetype liveWindows() const;

    // Lengths of 1 to 99 that neighbouring columns tell apart; 1 and 99 are among them.
    const std::vector<int> bars = barLengths();

private:
    static std::vector<int> barLengths();
};
