#include "SwaySession.h"

#include "Patience.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The user sway runs as when the tests run as the superuser.
constexpr uid_t kNobody = 65534;
constexpr std::chrono::milliseconds kLookAgain{10};
// sway names its first socket so in an empty runtime folder.
const char *const kSocket = "wayland-1";

} // namespace

SwaySession::SwaySession()
{
    if (!folder_.isValid()) {
        failure_ = QStringLiteral("no folder for sway");
        return;
    }
    const QString runtime = QDir(folder_.path()).filePath(QStringLiteral("runtime"));
    const QString config = QDir(folder_.path()).filePath(QStringLiteral("config"));
    QFile file(config);
    if (!QDir(folder_.path()).mkdir(QStringLiteral("runtime")) ||
        !file.open(QIODevice::WriteOnly)) {
        failure_ = QStringLiteral("sway's folder could not be made");
        return;
    }
    // sway marks a window that asks for the keyboard as urgent unless told to give it: this is
    // a compositor that honours the request.
    file.write("output HEADLESS-1 resolution 1280x800\ndefault_border none\n"
               "focus_on_window_activation focus\n");
    file.close();
    const bool superuser = ::geteuid() == 0;
    // The folder is sway's; the superuser's tests reach into it anyway.
    if (superuser && (::chmod(QFile::encodeName(folder_.path()).constData(), 0755) != 0 ||
                      ::chown(QFile::encodeName(runtime).constData(), kNobody, kNobody) != 0)) {
        failure_ = QStringLiteral("sway's runtime folder could not be given to nobody");
        return;
    }
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("WAYLAND_DISPLAY", QByteArray(kSocket));
    qputenv("WLR_BACKENDS", "headless");
    qputenv("WLR_LIBINPUT_NO_DEVICES", "1");
    qputenv("WLR_RENDERER", "pixman");
    const QByteArray configPath = QFile::encodeName(config);
    if (superuser) {
        compositor_ = std::make_unique<ChildProcess>(std::initializer_list<const char *>{
            "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "sway", "-c",
            configPath.constData()});
    } else {
        compositor_ = std::make_unique<ChildProcess>(
            std::initializer_list<const char *>{"sway", "-c", configPath.constData()});
    }
    const QString socket = QDir(runtime).filePath(QString::fromLatin1(kSocket));
    const QDeadlineTimer deadline(kPatience);
    while (!QFileInfo::exists(socket)) {
        if (!compositor_->running() || deadline.hasExpired()) {
            failure_ = QStringLiteral("sway did not start (is the sway package installed?)");
            compositor_.reset();
            return;
        }
        std::this_thread::sleep_for(kLookAgain);
    }
    // A keyboard that stays: wtype's, which holds it while it sleeps for an hour.
    keyboard_ = std::make_unique<ChildProcess>(
        std::initializer_list<const char *>{"wtype", "-s", "3600000"});
}
