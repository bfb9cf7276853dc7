/*
 * Builds a captioned set of radio buttons and treats it as one item index. Each button's id in the
 * button group is its item's position, so checkedId answers ItemIndex directly and idClicked feeds
 * Clicked.
 */
#include "dialogs/TRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

TRadioGroup::TRadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items,
                         int columns)
    : QGroupBox(caption, parent), Group(new QButtonGroup(this))
{
    setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(this);
    // Rounded up, and a column is filled before the next begins: 5 items in 2 columns give (5 + 2
    // - 1) / 2 = 3, so items 0 to 2 stand in the first.
    const int perColumn = (static_cast<int>(items.size()) + columns - 1) / std::max(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setObjectName(objectName() + QString::number(i));
        Group->addButton(button, i);
        grid->addWidget(button, i % std::max(1, perColumn), i / std::max(1, perColumn));
        Buttons.push_back(button);
    }
    connect(Group, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

int TRadioGroup::ItemIndex() const
{
    return Group->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index >= 0 && index < static_cast<int>(Buttons.size())) {
        Buttons[static_cast<std::size_t>(index)]->setChecked(true);
        return;
    }
    // An exclusive group keeps its checked button checked, so exclusivity is lifted while they are
    // cleared.
    Group->setExclusive(false);
    for (QRadioButton* button : Buttons)
        button->setChecked(false);
    Group->setExclusive(true);
}

QRadioButton* TRadioGroup::Button(int index) const
{
    return index >= 0 && index < static_cast<int>(Buttons.size()) ? Buttons[static_cast<std::size_t>(index)] : nullptr;
}
