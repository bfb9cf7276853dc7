#pragma once
// Drop-down lists of source objects: each entry keeps its object; a kind with no object in the project
// shows one bracketed placeholder entry without an object, and the list is disabled.
#include "mapobjects/TMapObject.h"

#include <QComboBox>
#include <QVariant>

#include <algorithm>
#include <string>
#include <vector>

inline TMapObject* SourceObjectAt(const QComboBox* combo, int index)
{
    if (index < 0 || index >= combo->count())
        return nullptr;
    return static_cast<TMapObject*>(combo->itemData(index).value<void*>());
}

inline TMapObject* SelectedSourceObject(const QComboBox* combo)
{
    return SourceObjectAt(combo, combo->currentIndex());
}

// Whether the list holds a real source, not only its placeholder.
inline bool HasSourceObjects(const QComboBox* combo)
{
    return SourceObjectAt(combo, 0) != nullptr;
}

// Fills the list with the objects sorted by display name and selects entry 0, then `current` if listed.
inline void FillSourceCombo(QComboBox* combo, std::vector<TMapObject*> objects, const QString& placeholder,
                            const TMapObject* current)
{
    combo->clear();
    if (objects.empty()) {
        combo->addItem(placeholder);
        combo->setCurrentIndex(0);
        combo->setEnabled(false);
        return;
    }
    std::stable_sort(objects.begin(), objects.end(), [](const TMapObject* a, const TMapObject* b) {
        return a->GetDisplayName() < b->GetDisplayName();
    });
    for (TMapObject* object : objects)
        combo->addItem(QString::fromStdString(object->GetDisplayName()), QVariant::fromValue(static_cast<void*>(object)));
    combo->setEnabled(true);
    combo->setCurrentIndex(0);
    for (int i = 0; i < combo->count(); ++i)
        if (SourceObjectAt(combo, i) == current)
            combo->setCurrentIndex(i);
}
