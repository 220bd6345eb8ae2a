#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

// Ends the event loop when the watched window first becomes active: the end
// of start-up as a user sees it.
class QuitOnFirstActivation : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            QCoreApplication::quit();
        return false;
    }
};
