#include "WestonSession.h"

#include "Patience.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <chrono>
#include <thread>
#include <vector>

namespace {

const char *const kSocket = "wayland-vrell";
// How often the test looks for the compositor's socket while it starts.
constexpr std::chrono::milliseconds kLookAgain{10};

} // namespace

WestonSession::WestonSession()
{
    start({"--backend=headless-backend.so", "--width=1024", "--height=768", "--no-config"});
}

WestonSession::WestonSession(TwoOutputs outputs)
{
    xServer_ = std::make_unique<XSession>(XSession::WindowManager::None, "2560x1024x24");
    if (!xServer_->isRunning()) {
        failure_ = xServer_->failure();
        return;
    }
    if (!runtimeFolder_.isValid()) {
        failure_ = QStringLiteral("no runtime folder for Weston");
        return;
    }
    // The X11 back end names its outputs X1, X2, ... and lays them out from the left.
    const QString config = QDir(runtimeFolder_.path()).filePath(QStringLiteral("weston.ini"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        failure_ = QStringLiteral("cannot write Weston's configuration");
        return;
    }
    const QByteArray scale = QByteArray::number(outputs.scale);
    file.write("[output]\nname=X1\nmode=1280x800\nscale=" + scale +
               "\n\n[output]\nname=X2\nmode=1024x768\nscale=" + scale + "\n");
    file.close();
    const QByteArray configArgument = "--config=" + QFile::encodeName(config);
    start({"--backend=x11-backend.so", "--use-pixman", "--output-count=2",
           configArgument.constData()});
    // Without a window manager the X server gives the keyboard to the window under the pointer:
    // the compositor's outputs lie at the top left. The compositor gives the keyboard on to its
    // own windows only while it has it.
    if (isRunning() && QProcess::execute(QStringLiteral("xdotool"),
                                         {QStringLiteral("mousemove"), QStringLiteral("50"),
                                          QStringLiteral("50")}) != 0) {
        failure_ = QStringLiteral("xdotool did not move the pointer (is xdotool installed?)");
    }
}

void WestonSession::start(std::initializer_list<const char *> backend)
{
    if (!runtimeFolder_.isValid()) {
        failure_ = QStringLiteral("no runtime folder for Weston");
        return;
    }
    // Weston and Qt find each other through these two.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder_.path()));
    qputenv("WAYLAND_DISPLAY", QByteArray(kSocket));
    const QByteArray socketArgument = QByteArrayLiteral("--socket=") + kSocket;
    std::vector<const char *> arguments{"weston", socketArgument.constData(), "--idle-time=0"};
    arguments.insert(arguments.end(), backend);
    compositor_ = std::make_unique<ChildProcess>(arguments);
    // The compositor takes connections once its socket is there.
    const QString socket = QDir(runtimeFolder_.path()).filePath(QString::fromLatin1(kSocket));
    const QDeadlineTimer deadline(kPatience);
    while (!QFileInfo::exists(socket)) {
        if (!compositor_->running() || deadline.hasExpired()) {
            failure_ = QStringLiteral("Weston did not start (is the weston package installed?)");
            compositor_.reset();
            return;
        }
        std::this_thread::sleep_for(kLookAgain);
    }
}
