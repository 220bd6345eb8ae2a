#include "ui/app.h"

#include "files/listing_file.h"
#include "settings/settings_path.h"
#include "ui/ombrelis_application.h"
#include "ui/Ucode.h"

#include <QtGlobal>

#include <cstdio>

namespace {

// Without a display the toolkit would stop on an obscure plug-in error.
bool displayMissing()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return false;
#endif
}

} // namespace

int runOmbrelis(int &argc, char **argv)
{
    if (displayMissing()) {
        std::fputs("ombrelis : aucun affichage graphique n'est disponible (DISPLAY et WAYLAND_DISPLAY sont vides).\n",
                   stderr);
        return 1;
    }
    OmbrelisApplication application(argc, argv);
    TCodeForm CodeForm(ombrelis::CodeFileName, settingsFilePath());
    CodeForm.show();
    CodeForm.activateWindow();
    return application.exec();
}
