#include "ui/anchors.h"

#include <QEvent>
#include <QWidget>

Anchors::Anchors(QWidget *parent)
    : QObject(parent)
    , m_parent(parent)
    , m_designSize(parent->size())
{
    parent->installEventFilter(this);
}

void Anchors::anchor(QWidget *child, Qt::Edges edges)
{
    m_children.insert(child, {child->geometry(), edges});
}

bool Anchors::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parent && event->type() == QEvent::Resize)
        follow(m_parent->size());
    return false;
}

namespace {

// Position and length along one axis, given which of its two edges are anchored.
void followAxis(int &position, int &length, bool nearEdge, bool farEdge, int growth)
{
    if (nearEdge && farEdge)
        length += growth;
    else if (farEdge)
        position += growth;
}

} // namespace

void Anchors::follow(QSize parentSize)
{
    const int dx = parentSize.width() - m_designSize.width();
    const int dy = parentSize.height() - m_designSize.height();
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
        QRect g = it->designGeometry;
        int x = g.x(), y = g.y(), width = g.width(), height = g.height();
        followAxis(x, width, it->edges & Qt::LeftEdge, it->edges & Qt::RightEdge, dx);
        followAxis(y, height, it->edges & Qt::TopEdge, it->edges & Qt::BottomEdge, dy);
        it.key()->setGeometry(x, y, width, height);
    }
}
