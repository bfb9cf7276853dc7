/*
 * Paints each tree node as one line of coloured text on white. The paint step gathers flags from
 * the view, the style option and the group box into one state, reads the node kind from the index,
 * and passes both to a colour choice that touches no widget. Installing the delegate also whitens
 * the highlight the view itself would paint around the item.
 */
#include "dialogs/ConnectionNodeDelegate.h"

#include <QAbstractItemView>
#include <QPainter>

QColor ConnectionNodeColour(const TNodeDrawState& state, TConnectionNode node, const QColor& buttonText,
                            const QColor& grayText)
{
    const QColor purple(128, 0, 128);
    // The first match wins, so the order is the rule: a current node in a disabled group is gray,
    // not purple, and a hovered Multiple node is blue, not green.
    if (state.GroupDisabled)
        return grayText;
    if (state.Current || state.SelectedOrFocused)
        return purple;
    if (state.Grayed)
        return grayText;
    if (state.Hot)
        return QColor(0, 0, 255);
    switch (node) {
    case TConnectionNode::Multiple:
        return QColor(0, 128, 0);
    case TConnectionNode::SkipLine:
    case TConnectionNode::OwnDevice:
        return QColor(0, 0, 128);
    case TConnectionNode::Plain:
        break;
    }
    return buttonText;
}

TConnectionNodeDelegate::TConnectionNodeDelegate(QObject* parent, const QWidget* group)
    : QStyledItemDelegate(parent), Group(group)
{}

void TConnectionNodeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    TNodeDrawState state;
    state.GroupDisabled = Group != nullptr && !Group->isEnabled();
    state.Current = view != nullptr && view->currentIndex() == index;
    state.SelectedOrFocused = option.state.testFlag(QStyle::State_Selected) || option.state.testFlag(QStyle::State_HasFocus);
    state.Grayed = !option.state.testFlag(QStyle::State_Enabled);
    state.Hot = option.state.testFlag(QStyle::State_MouseOver);
    // An index with no data under this role converts to 0, which is Plain.
    const auto node = static_cast<TConnectionNode>(index.data(NodeKindRole).toInt());
    const QColor colour = ConnectionNodeColour(state, node, option.palette.color(QPalette::ButtonText),
                                               option.palette.color(QPalette::Disabled, QPalette::Text));

    // The painter is shared with the next items, so the font and pen set here must not outlast
    // this one.
    painter->save();
    painter->fillRect(option.rect, Qt::white);
    QFont font = item.font;
    font.setUnderline(state.Hot);
    painter->setFont(font);
    painter->setPen(colour);
    const QRect text = option.rect.adjusted(2, 2, 0, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item.text);
    painter->restore();
}

QSize TConnectionNodeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index) + QSize(2, 4);
}

void TConnectionNodeDelegate::Install(QAbstractItemView* view, const QWidget* group)
{
    // A view does not own its delegate; having the view as parent is what frees it.
    view->setItemDelegate(new TConnectionNodeDelegate(view, group));
    QPalette palette = view->palette();
    for (QPalette::ColorGroup colorGroup : {QPalette::Active, QPalette::Inactive})
        palette.setColor(colorGroup, QPalette::Highlight, Qt::white);
    view->setPalette(palette);
}
