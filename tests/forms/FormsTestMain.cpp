#include "forms/VrellApplication.h"

#include <QByteArray>
#include <gtest/gtest.h>

// The window tests need the program's application object, one per process, on Qt's offscreen
// platform unless the caller chose another.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    VrellApplication application(argc, argv);
    application.setTitle(QStringLiteral("ゾルヴァン"));
    return RUN_ALL_TESTS();
}
