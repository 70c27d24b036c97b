#include "windows/FixedFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QSize>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <optional>

namespace {

// QWidget keeps size increments in 16 bits, and X11 sizes end at the same bound, so one step this
// large leads off every screen.
constexpr int kFrameStep = 32767;
const QSize kNoMinimum(0, 0);
const QSize kNoMaximum(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

// X11 window managers honour size increments; the offscreen platform stands in for X11 in the
// tests, where no frame is ever dragged.
bool honoursSizeIncrements()
{
    const QString platform = QGuiApplication::platformName();
    return platform == u"xcb" || platform == u"offscreen";
}

// Keeps a window's size limits and the sizes asked of it while the window fills the screen, and
// gives them to the window once it is back at a size of its own. It lives as a child of the window.
class FrameKeeper : public QObject
{
public:
    static FrameKeeper &of(QWidget &window)
    {
        if (QObject *keeper = window.findChild<QObject *>(kName, Qt::FindDirectChildrenOnly)) {
            return *static_cast<FrameKeeper *>(keeper);
        }
        return *new FrameKeeper(window);
    }

    FrameLimits wanted() const { return wanted_; }

    void setWanted(const FrameLimits &limits)
    {
        wanted_ = limits;
        watchStates();
        apply();
    }

    void resize(QSize size)
    {
        watchStates();
        if (fillsScreen()) {
            pendingSize_ = size;
            return;
        }
        pendingSize_.reset();
        window_.resize(size);
    }

    bool fillsScreen() const
    {
        const Qt::WindowStates filling = Qt::WindowMaximized | Qt::WindowFullScreen;
        const QWindow *handle = window_.windowHandle();
        return (handle ? handle->windowStates() : window_.windowState()) & filling;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window system has given the window its own size again. On Wayland this happens only
        // once the compositor has agreed that the window no longer fills the screen, whereas Qt
        // tells of the new state as soon as it asks for it.
        if (watched == &window_ && event->type() == QEvent::Resize && !fillsScreen()) {
            apply();
            if (pendingSize_) {
                const QSize size = *pendingSize_;
                pendingSize_.reset();
                window_.resize(size);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr const char *kName = "frameKeeper";

    explicit FrameKeeper(QWidget &window) : QObject(&window), window_(window)
    {
        setObjectName(QString::fromLatin1(kName));
        window.installEventFilter(this);
    }

    // Qt tells of a state it asks the window system for before the window system answers, so the
    // limits are lifted before the window is given the size of the screen.
    void watchStates()
    {
        QWindow *handle = window_.windowHandle();
        if (watchedHandle_ == handle || !handle) {
            return;
        }
        watchedHandle_ = handle;
        connect(handle, &QWindow::windowStateChanged, this, [this] {
            if (fillsScreen()) {
                apply();
            }
        });
    }

    void apply()
    {
        const bool filling = fillsScreen();
        const QSize minimum = filling ? kNoMinimum : wanted_.minimum;
        const QSize maximum = filling ? kNoMaximum : wanted_.maximum;
        // The maximum goes first when it grows, so that the window never has a minimum larger
        // than its maximum.
        if (window_.maximumSize() != maximum &&
            maximum.expandedTo(window_.maximumSize()) == maximum) {
            window_.setMaximumSize(maximum);
        }
        if (window_.minimumSize() != minimum) {
            window_.setMinimumSize(minimum);
        }
        if (window_.maximumSize() != maximum) {
            window_.setMaximumSize(maximum);
        }
    }

    QWidget &window_;
    // A window starts with a free frame.
    FrameLimits wanted_{kNoMinimum, kNoMaximum};
    std::optional<QSize> pendingSize_;
    QWindow *watchedHandle_ = nullptr;
};

} // namespace

void fixFrame(QWidget &window, QSize outerSize)
{
    if (!honoursSizeIncrements()) {
        FrameKeeper::of(window).setWanted({outerSize, outerSize});
        return;
    }
    window.setBaseSize(outerSize);
    window.setSizeIncrement(kFrameStep, kFrameStep);
    FrameKeeper::of(window).setWanted({outerSize, kNoMaximum});
}

void freeFrame(QWidget &window)
{
    window.setSizeIncrement(0, 0);
    window.setBaseSize(0, 0);
    // A minimum of 0 x 0 counts as none, so the layout's own minimum applies again.
    FrameKeeper::of(window).setWanted({kNoMinimum, kNoMaximum});
}

void resizeFrame(QWidget &window, QSize size)
{
    FrameKeeper::of(window).resize(size);
}

FrameLimits holdFrame(QWidget &window)
{
    FrameKeeper &keeper = FrameKeeper::of(window);
    const FrameLimits limits = keeper.wanted();
    if (!keeper.fillsScreen()) {
        keeper.setWanted({window.size(), window.size()});
    }
    return limits;
}

void releaseFrame(QWidget &window, const FrameLimits &limits)
{
    FrameKeeper::of(window).setWanted(limits);
}
