#include "app/VrellApplication.h"
#include "sandbox/HelperProgram.h"
#include "sound/SoundModule.h"
#include "tests/support/PrivateConfiguration.h"

#include <QByteArray>
#include <QCoreApplication>
#include <gtest/gtest.h>

// The window tests need the program's application object, one per process, on Qt's offscreen
// platform unless the caller chose another. They run in the locale VRELL_TEST_LANG, whatever the
// caller's: most in the C locale, where Qt's own texts would be English unless the program makes
// them Japanese; those of the English translation in en_US.UTF-8.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LC_TIME", "LC_NUMERIC", "LANGUAGE"}) {
        qunsetenv(name);
    }
    qputenv("LANG", QByteArrayLiteral(VRELL_TEST_LANG));
    const PrivateConfiguration configuration;
    HelperProgram::setPath(VRELL_DECODER);
    SoundModule::setFileName(VRELL_SOUND_MODULE);
    VrellApplication application(argc, argv);
    application.setTitle(QCoreApplication::translate("TfrmMain", "ゾルヴァン"));
    return RUN_ALL_TESTS();
}
