#pragma once
// Small helpers shared by the source files of the main window.
#include "app/AppIcons.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QString>

#include <string>

namespace MainFormDetail {

// A menu separator with an object name, so that it can be shown and hidden by name.
inline QAction* NamedSeparator(QMenu* menu, QObject* owner, const char* name)
{
    QAction* separator = menu->addSeparator();
    separator->setParent(owner);
    separator->setObjectName(QString::fromLatin1(name));
    return separator;
}

// The glyph of a button by its name ("ZOOMIN"): the icon of that name.
inline QIcon NamedGlyph(const QString& name)
{
    return AppIcon(name.toLower());
}

inline QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace MainFormDetail
