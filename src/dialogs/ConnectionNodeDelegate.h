#pragma once
// How the connection editors draw their tree nodes: the colour is a plain choice over the node's state
// (tested without a view); the delegate draws the node's text in it on white, with no selection fill —
// the selected node is told by its purple text — and underlines the node under the mouse.
#include <QColor>
#include <QStyledItemDelegate>

class QAbstractItemView;

// What a node stands for, kept in the item under NodeKindRole.
enum class TConnectionNode
{
    Plain,
    Multiple, // a column with several connections
    SkipLine, // the skip-line channel, or a column joined to it
    OwnDevice // the device's own node in the data tree
};

struct TNodeDrawState
{
    bool GroupDisabled = false; // the connections group is disabled (data tree only)
    bool Current = false;       // the tree's selected node
    bool SelectedOrFocused = false;
    bool Grayed = false;
    bool Hot = false; // under the mouse
};

inline constexpr int NodeKindRole = Qt::UserRole + 3;

// The first that holds: disabled group gray; the current node or a selected or focused state purple;
// grayed gray; hot blue; a column with several connections green; the skip line and the device's own
// node navy; else the button-text colour.
QColor ConnectionNodeColour(const TNodeDrawState& state, TConnectionNode node, const QColor& buttonText,
                            const QColor& grayText);

class TConnectionNodeDelegate : public QStyledItemDelegate
{
public:
    // `group`: the box whose disabled state grays every node (null: none).
    TConnectionNodeDelegate(QObject* parent, const QWidget* group);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Room for the text drawn 2 pixels down.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The tree draws no selection fill of its own (the row's branch area included): white.
    static void Install(QAbstractItemView* view, const QWidget* group);

private:
    const QWidget* Group;
};
