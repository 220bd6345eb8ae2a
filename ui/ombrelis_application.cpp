#include "ui/ombrelis_application.h"

#include "ui/choice_accessible.h"

#include <QAccessible>
#include <QFont>

OmbrelisApplication::OmbrelisApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Arial, 13 pixels, for every window; set before any widget exists, so
    // that none loads the system's default font in vain.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    setFont(font);
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"));
    // Before any widget too: an interface is made once per control, and kept.
    QAccessible::installFactory(choiceAccessible);
}
