#pragma once
// Texts cross between the controls and the objects in UTF-8, in one conversion (QString::fromStdString
// and toStdString); the project stream converts them to the file's Latin-1. A name or text the user
// typed that Latin-1 cannot hold is refused where it is stored, never kept with '?' in its place.
#include <QString>

#include <string>

class QWidget;

// The message of that refusal: the text and the characters a project file cannot store.
std::string UnstorableTextMessage(const QString& text);
// When the text holds a character Latin-1 lacks: says so (UnstorableTextMessage), puts the focus on the
// control (when given) and returns true. A text that fits returns false and shows nothing.
bool RefusedAsUnstorable(QWidget* control, const QString& text);
