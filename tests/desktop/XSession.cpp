#include "XSession.h"

#include <QByteArray>
#include <array>
#include <fcntl.h>
#include <unistd.h>

XSession::XSession(WindowManager windowManager, const char *screen)
{
    // Xvfb picks a free display itself and writes its number to descriptor 3 once it accepts
    // connections, so neither a guessed number nor a wait is needed.
    std::array<int, 2> pipe{};
    if (pipe2(pipe.data(), O_CLOEXEC) != 0) {
        failure_ = QStringLiteral("no pipe for Xvfb");
        return;
    }
    server_ = std::make_unique<ChildProcess>(
        std::initializer_list<const char *>{"Xvfb", "-displayfd", "3", "-screen", "0", screen,
                                            "-nolisten", "tcp"},
        pipe[1]);
    close(pipe[1]);
    const QByteArray number = QByteArray::fromStdString(readFirstLine(pipe[0]));
    close(pipe[0]);
    if (!server_->started() || number.isEmpty()) {
        failure_ = QStringLiteral("Xvfb did not start (is the xvfb package installed?)");
        server_.reset();
        return;
    }
    display_ = QLatin1Char(':') + QString::fromLatin1(number);
    // openbox and Qt take the display from the environment.
    qputenv("DISPLAY", display_.toLatin1());
    if (windowManager == WindowManager::None) {
        return;
    }
    windowManager_ = std::make_unique<ChildProcess>(
        std::initializer_list<const char *>{"openbox", "--sm-disable"});
}
