// The Help menu: the help viewer and the version window.
#include "windows/HelpViewer.h"
#include "windows/Main.h"
#include "windows/Version.h"

void TfrmMain::mnContentsClick()
{
    HelpViewer::helpCommand(HelpViewer::HELP_FINDER, this);
}

void TfrmMain::mnAboutClick()
{
    frmVersion = new TfrmVersion(this);
    frmVersion->show();
    // The main window waits for the version window: no clicks, keys or menu shortcuts reach it,
    // so no second version window can be asked for. The bleeding timer is not an input and goes on.
    setEnabled(false);
    // Disabling a window disables the windows it owns as well; the version window is the one
    // that must stay usable.
    frmVersion->setEnabled(true);
}
