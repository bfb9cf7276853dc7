#pragma once
// A captioned group of radio buttons in columns whose state is one item index (-1: none selected).
#include <QGroupBox>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    TRadioGroup(QWidget* parent, const char* name, const QString& caption, const QStringList& items, int columns);

    int ItemIndex() const;
    // Selects the item (-1 clears the selection); fires no click.
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const;

Q_SIGNALS:
    // The user clicked an item.
    void Clicked(int index);

private:
    QButtonGroup* Group;
    std::vector<QRadioButton*> Buttons;
};
