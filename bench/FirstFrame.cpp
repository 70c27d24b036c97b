// Start-up to the first frame, for timing whole processes against each other: run as
// `first_frame`, it starts the program through its own start-up routine; run as
// `first_frame bare`, it shows a bare Qt main window instead, with a menu bar of one menu, so that
// it sets up the font system as every main window with a menu does: the least a Qt program like
// this one pays. Either way the process ends as soon as the client area's first paint has gone to
// the window system, so an outside timer sees start-up and first frame only, no event loop and no
// teardown.

#include "app/Vrell.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMetaObject>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The widget whose first paint ends the run: the main window's client area in either program.
bool isClientArea(QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    return widget && widget->window() != widget && widget->parentWidget() &&
           widget->parentWidget()->inherits("QMainWindow") &&
           static_cast<QMainWindow *>(widget->parentWidget())->centralWidget() == widget;
}

class FirstPaintExit final : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && isClientArea(watched)) {
            // Queued, so that the painted frame is flushed to the window system first.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    std::fflush(nullptr);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

void watchForFirstPaint()
{
    QCoreApplication::instance()->installEventFilter(new FirstPaintExit);
}

} // namespace

// Installed by every QApplication, the program's own as well.
Q_COREAPP_STARTUP_FUNCTION(watchForFirstPaint)

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "bare") == 0) {
        QApplication application(argc, argv);
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("File"));
        window.setCentralWidget(new QWidget);
        window.resize(414, 334);
        window.show();
        return application.exec();
    }
    return Vrell(argc, argv);
}
