/*
 * Brings up the session bus first and gives up with 1 if that fails. The platform, helper path and
 * configuration are set before the application object, because Qt picks its platform as that
 * object is constructed.
 */
#include "WaylandTests.h"

#include "DBusSession.h"
#include "app/VrellApplication.h"
#include "sandbox/HelperProgram.h"
#include "tests/support/PrivateConfiguration.h"

#include <QByteArray>

int runWithSessionBus(int &argc, char **argv)
{
    DBusSession bus;
    if (!bus.isRunning()) {
        std::fprintf(stderr, "%s\n", bus.failure().toLocal8Bit().constData());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("wayland"));
    HelperProgram::setPath(VRELL_DECODER);
    const PrivateConfiguration configuration;
    VrellApplication application(argc, argv);
    application.setTitle(QStringLiteral("ゾルヴァン"));
    return RUN_ALL_TESTS();
}
