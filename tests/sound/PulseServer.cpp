/*
 * Runs a private pulseaudio as a child process and talks to it through the pactl tool. The
 * constructor calls start(), which launches the server, asks it for its info until it answers or
 * ends, and then suspends the sink. The same temporary folder serves every start, so address()
 * stays the same across stop() and start(). Queries run a fresh pactl each and return its text.
 */
#include "PulseServer.h"

#include "tests/desktop/Patience.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <string>

namespace {

// How long pactl may take to answer.
constexpr int kAnswerMilliseconds = 5000;

} // namespace

PulseServer::PulseServer()
{
    start();
}

QString PulseServer::address() const
{
    return QStringLiteral("unix:") + QDir(folder_.path()).filePath(QStringLiteral("native"));
}

void PulseServer::start()
{
    const std::string folder = folder_.path().toStdString();
    const std::string home = "HOME=" + folder;
    const std::string config = "XDG_CONFIG_HOME=" + folder + "/config";
    const std::string runtime = "XDG_RUNTIME_DIR=" + folder;
    const std::string socket =
        "module-native-protocol-unix auth-anonymous=1 socket=" + folder + "/native";
    const std::string sink = std::string("module-null-sink sink_name=") + kSink +
                             " format=float32le rate=48000 channels=1";
    // No configuration file but the two modules: -n. The server stays however long it is idle,
    // asks for no real-time scheduling and looks for no session bus.
    server_ = std::make_unique<ChildProcess>(std::initializer_list<const char *>{
        "env", home.c_str(), config.c_str(), runtime.c_str(),
        "DBUS_SESSION_BUS_ADDRESS=disabled:", "pulseaudio", "-n", "--daemonize=no",
        "--use-pid-file=no", "--exit-idle-time=-1", "--realtime=no", "--high-priority=no",
        "--disallow-module-loading=no", "-L", socket.c_str(), "-L", sink.c_str()});
    running_ = QTest::qWaitFor(
        [this] {
            // A server that has ended stops the wait at once instead of using up the whole
            // patience. Line by line this also returns true, so running() is asked again
            // afterwards to tell an answer from an exit.
            if (!server_->running()) {
                return true;
            }
            QProcess probe;
            probe.start(QStringLiteral("pactl"),
                        {QStringLiteral("-s"), address(), QStringLiteral("info")});
            // Until the socket accepts clients pactl exits with an error, which counts as not yet
            // and leads to another try.
            return probe.waitForFinished(kAnswerMilliseconds) && probe.exitCode() == 0;
        },
        kPatience);
    running_ = running_ && server_->running();
    if (!running_) {
        failure_ = QStringLiteral("pulseaudio did not start (are the pulseaudio and "
                                  "pulseaudio-utils packages installed?)");
        return;
    }
    pactl({QStringLiteral("suspend-sink"), QString::fromLatin1(kSink), QStringLiteral("1")});
}

void PulseServer::resumeSink()
{
    pactl({QStringLiteral("suspend-sink"), QString::fromLatin1(kSink), QStringLiteral("0")});
}

void PulseServer::stop()
{
    server_.reset();
    running_ = false;
}

QString PulseServer::sinkInputs() const
{
    return pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
}

QString PulseServer::clients() const
{
    return pactl({QStringLiteral("list"), QStringLiteral("clients")});
}

QString PulseServer::pactl(const QStringList &arguments) const
{
    QProcess process;
    process.start(QStringLiteral("pactl"),
                  QStringList{QStringLiteral("-s"), address()} + arguments);
    // Also reached when pactl could not be started. Callers get this sentence in place of a
    // listing, so a search for a stream in it finds nothing.
    if (!process.waitForFinished(kAnswerMilliseconds)) {
        return QStringLiteral("pactl did not answer");
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}
