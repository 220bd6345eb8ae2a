#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

// Closes every error box that opens while it lives, and remembers what the
// boxes said.
class ErrorBoxWatcher : public QObject
{
public:
    ErrorBoxWatcher();

    struct Box
    {
        QString title;
        QString text;
        bool modal = false;
        int buttons = 0;
        QString parent; // the object name of the window it stands over
        QRect geometry; // where it stood on the screen
    };
    QList<Box> boxes() const { return m_boxes; }

private:
    void closeOpenBox();

    QTimer m_timer;
    QList<Box> m_boxes;
};
