/*
 * Starts a private dbus-daemon and points this process's environment at it. The constructor writes
 * the configuration into a temporary folder, starts the daemon with a pipe as its descriptor 3,
 * and blocks until the address arrives. A step that fails leaves its message and returns before
 * the environment is changed. Programs read the address when they connect, so the object has to be
 * made before the first use of the session bus.
 */
#include "DBusSession.h"

#include <QByteArray>
#include <QFile>
#include <array>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A session bus as dbus-daemon's own session configuration makes it, less the folders of services
// to start on demand. %1 is the folder of its socket.
const char *const kConfiguration = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

DBusSession::DBusSession()
{
    if (!folder_.isValid()) {
        failure_ = QStringLiteral("no folder for the session bus");
        return;
    }
    QFile configuration(folder_.filePath(QStringLiteral("session.conf")));
    if (!configuration.open(QIODevice::WriteOnly) ||
        configuration.write(QString::fromLatin1(kConfiguration).arg(folder_.path()).toUtf8()) < 0) {
        failure_ = QStringLiteral("the session bus's configuration could not be written");
        return;
    }
    // Closing flushes what QFile has buffered, so the daemon finds the whole configuration.
    configuration.close();
    // dbus-daemon writes its address to descriptor 3 once it takes connections.
    std::array<int, 2> pipe{};
    if (pipe2(pipe.data(), O_CLOEXEC) != 0) {
        failure_ = QStringLiteral("no pipe for dbus-daemon");
        return;
    }
    const QByteArray configArgument =
        "--config-file=" + QFile::encodeName(configuration.fileName());
    daemon_ = std::make_unique<ChildProcess>(
        std::initializer_list<const char *>{"dbus-daemon", configArgument.constData(), "--nofork",
                                            "--nopidfile", "--print-address=3"},
        pipe[1]);
    // While this process held the writing end, a daemon that died without an address would leave
    // the read below waiting forever.
    close(pipe[1]);
    const QByteArray address = QByteArray::fromStdString(readFirstLine(pipe[0]));
    close(pipe[0]);
    // started() tells only that the fork succeeded; a program that could not be executed shows as
    // an empty address.
    if (!daemon_->started() || address.isEmpty()) {
        failure_ = QStringLiteral("dbus-daemon did not start (is the dbus package installed?)");
        daemon_.reset();
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}
