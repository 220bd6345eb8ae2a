/*
 * Gives assistive technology its view of each ChoiceBox. The factory choiceAccessible makes one
 * interface for the box and one for the list view in its popup, and returns null for every other
 * object. The box's interface has the list as its only child, and its name and value are the
 * current text. The list makes an interface per row when first asked, registers it with
 * QAccessible, caches its id by row, and replaces it once the row's index has moved. Items count
 * as visible or focused only while the list is open.
 */
#include "ui/choice_accessible.h"

#include "ui/choice_box.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>

namespace {

// The box whose drop-down list view is, if any: the list stands in a popup
// that is a child of its box. The box is not asked for its view, which it
// may be making.
ChoiceBox *boxOfList(const QListView *view)
{
    // Every ancestor is checked, not just the direct parent, since the list sits inside a popup
    // container.
    for (QObject *up = view->parent(); up; up = up->parent()) {
        if (auto *box = qobject_cast<ChoiceBox *>(up))
            return box;
    }
    // The list belongs to no ChoiceBox.
    return nullptr;
}

// One item of the list. Qt's own items report themselves shown, and the
// current one focused, whether the list is open or not.
class ChoiceItemAccessible : public QAccessibleInterface
{
public:
    ChoiceItemAccessible(QListView *view, const QModelIndex &index)
        : m_view(view)
        , m_index(index)
    {
    }

    // The QPointer turns null when the view is deleted, and the persistent index turns invalid
    // when its row is removed, so the item becomes invalid rather than dangling.
    bool isValid() const override { return m_view && m_index.isValid(); }
    // An item is a row of the model, with no QObject of its own.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return isValid() ? m_view->window()->windowHandle() : nullptr; }
    // The view's interface comes from the factory, which makes a ChoiceListAccessible for a list
    // inside a ChoiceBox.
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        if (t != QAccessible::Name)
            return QString();
        const QString name = m_index.data(Qt::AccessibleTextRole).toString();
        // The accessible text is preferred, and the displayed text is used when it is empty.
        return name.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : name;
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect area = m_view->visualRect(m_index);
        // visualRect is in viewport coordinates, so its corner is mapped to the screen; an empty
        // area gives a null rectangle.
        return area.isEmpty() ? QRect() : QRect(m_view->viewport()->mapToGlobal(area.topLeft()), area.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        const bool open = m_view->isVisible();
        // A row counts as hidden when the list is closed, or when the row is scrolled out of the
        // viewport, for example when its visualRect lies wholly below the viewport's height.
        state.invisible = !open || !m_view->viewport()->rect().intersects(m_view->visualRect(m_index));
        state.selectable = true;
        state.focusable = true;
        state.selected = m_view->selectionModel()->isSelected(m_index);
        // Only the current row can be focused, and only while the open list holds the focus.
        state.focused = open && m_view->hasFocus() && m_view->currentIndex() == m_index;
        return state;
    }

    // Lets the list tell whether a cached item still stands for a given row's index.
    bool stands(const QModelIndex &index) const { return isValid() && m_index == index; }

private:
    QPointer<QListView> m_view;
    QPersistentModelIndex m_index;
};

// The list that drops down: its children are the box's items.
class ChoiceListAccessible : public QAccessibleWidget
{
public:
    explicit ChoiceListAccessible(QListView *view)
        : QAccessibleWidget(view, QAccessible::List)
    {
    }

    ~ChoiceListAccessible() override
    {
        // The items are kept alive by their registration, so they are deleted along with the
        // list's interface.
        for (const QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(boxOfList(view()));
    }

    // Only rows under the view's root index are counted.
    int childCount() const override { return view()->model()->rowCount(view()->rootIndex()); }

    QAccessibleInterface *child(int row) const override
    {
        if (row < 0 || row >= childCount())
            return nullptr;
        const QModelIndex index = view()->model()->index(row, view()->modelColumn(), view()->rootIndex());
        // A cached item is reused only while it still points at this index: after a row is
        // inserted above row 2, the persistent index cached for row 2 has moved to row 3, so it is
        // deleted and a new item is made.
        if (const auto found = m_items.constFind(row); found != m_items.cend()) {
            auto *item = static_cast<ChoiceItemAccessible *>(QAccessible::accessibleInterface(*found));
            if (item && item->stands(index))
                return item;
            QAccessible::deleteAccessibleInterface(*found);
        }
        auto *item = new ChoiceItemAccessible(view(), index);
        // The id is cached, not the pointer, so the item can be looked up again through
        // QAccessible.
        m_items.insert(row, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto item = m_items.cbegin(); item != m_items.cend(); ++item) {
            // This is a linear scan of the cache, and the key found is the row.
            if (QAccessible::accessibleInterface(item.value()) == child)
                return item.key();
        }
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // x and y are screen coordinates, so they are mapped into the viewport before the hit
        // test.
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        // There is no focused child unless the view itself has the focus.
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    QListView *view() const { return static_cast<QListView *>(widget()); }

    // Mutable because child(), a const method, fills the cache.
    mutable QHash<int, QAccessible::Id> m_items;
};

// The box itself, with its list as its one child, as Qt's own combo box has.
class ChoiceBoxAccessible : public QAccessibleWidget
{
public:
    explicit ChoiceBoxAccessible(ChoiceBox *box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    // Readers on AT-SPI take a closed box's name for its value, and hear of a
    // new choice as a change of name; the label reaches them through the
    // relation its buddy gives.
    QString text(QAccessible::Text t) const override
    {
        // Name and Value both give the current text.
        if (t == QAccessible::Name || t == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        // The box counts as expanded exactly while its popup's view is visible.
        state.expanded = box()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    int childCount() const override { return 1; }

    QAccessibleInterface *child(int index) const override
    {
        // The lookup goes through the factory, which yields a ChoiceListAccessible for the box's
        // view.
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A child is recognised by the object it wraps.
        return child && child->object() == box()->view() ? 0 : -1;
    }

    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override
    {
        // The menu and press actions are added after the widget's own actions.
        return QAccessibleWidget::actionNames() << showMenuAction() << pressAction();
    }

    void doAction(const QString &action) override
    {
        // Both actions toggle the popup: they hide it when it is open and show it when it is
        // closed.
        if (action != showMenuAction() && action != pressAction())
            QAccessibleWidget::doAction(action);
        else if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

private:
    ChoiceBox *box() const { return static_cast<ChoiceBox *>(widget()); }
};

} // namespace

QAccessibleInterface *choiceAccessible(const QString &, QObject *object)
{
    // A box gets the box's interface, and a list view gets the list's interface only if it sits in
    // a ChoiceBox.
    if (auto *box = qobject_cast<ChoiceBox *>(object))
        return new ChoiceBoxAccessible(box);
    auto *view = qobject_cast<QListView *>(object);
    if (view && boxOfList(view))
        return new ChoiceListAccessible(view);
    // Returning null leaves Qt to make its default interface.
    return nullptr;
}
