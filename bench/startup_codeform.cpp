// Starts like ombrelis and quits at the window's first activation.
#include "bench/quit_on_first_activation.h"
#include "files/listing_file.h"
#include "settings/settings_path.h"
#include "ui/ombrelis_application.h"
#include "ui/Ucode.h"

int main(int argc, char *argv[])
{
    OmbrelisApplication application(argc, argv);
    TCodeForm CodeForm(ombrelis::CodeFileName, settingsFilePath());
    QuitOnFirstActivation quit;
    CodeForm.installEventFilter(&quit);
    CodeForm.show();
    CodeForm.activateWindow();
    return application.exec();
}
