#pragma once

#include <QString>

class QAccessibleInterface;
class QObject;

// The accessible interfaces of a ChoiceBox and of its list, for
// QAccessible::installFactory(). The box is named by its current item, as
// screen readers expect of a closed drop-down, and labelled by its label;
// the items of its list show, and one holds the focus, only while the list
// is open.
QAccessibleInterface *choiceAccessible(const QString &className, QObject *object);
