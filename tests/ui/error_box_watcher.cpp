/*
 * Polls every 10 ms for an active modal QMessageBox with the Critical icon, records its title,
 * text, modality, button count, parent's object name and geometry, then closes it with its Ok
 * button.
 */
#include "ui/error_box_watcher.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

ErrorBoxWatcher::ErrorBoxWatcher()
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ErrorBoxWatcher::closeOpenBox);
    m_timer.start();
}

void ErrorBoxWatcher::closeOpenBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    // Other modal widgets and boxes of other icons are left open.
    if (!box || box->icon() != QMessageBox::Critical)
        return;
    const QWidget *parent = box->parentWidget();
    m_boxes << Box{box->windowTitle(), box->text(), box->isModal(), int(box->buttons().size()),
                   parent ? parent->objectName() : QString(), box->geometry()};
    box->button(QMessageBox::Ok)->click();
}
