#pragma once

#include <QHash>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps chosen edges of child widgets at a fixed distance from the same edges
// of their parent as it is resized, the way the window was designed: a child
// anchored left and right grows with the parent, one anchored right alone
// moves with it.
class Anchors : public QObject
{
public:
    // Takes the parent's current size as the design size.
    explicit Anchors(QWidget *parent);

    // Takes the child's current geometry as its design geometry.
    void anchor(QWidget *child, Qt::Edges edges);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Anchored
    {
        QRect designGeometry;
        Qt::Edges edges;
    };

    void follow(QSize parentSize);

    QWidget *m_parent;
    QSize m_designSize;
    QHash<QWidget *, Anchored> m_children;
};
