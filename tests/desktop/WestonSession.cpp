#include "WestonSession.h"

#include "Patience.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <thread>

namespace {

const char *const kSocket = "wayland-vrell";
// How often the test looks for the compositor's socket while it starts.
constexpr std::chrono::milliseconds kLookAgain{10};

} // namespace

WestonSession::WestonSession()
{
    if (!runtimeFolder_.isValid()) {
        failure_ = QStringLiteral("no runtime folder for Weston");
        return;
    }
    // Weston and Qt find each other through these two.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder_.path()));
    qputenv("WAYLAND_DISPLAY", QByteArray(kSocket));
    const QByteArray socketArgument = QByteArrayLiteral("--socket=") + kSocket;
    compositor_ = std::make_unique<ChildProcess>(std::initializer_list<const char *>{
        "weston", "--backend=headless-backend.so", socketArgument.constData(), "--width=1024",
        "--height=768", "--idle-time=0", "--no-config"});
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
