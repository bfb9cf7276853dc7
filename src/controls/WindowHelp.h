#pragma once
// The help topic of a window: F1 anywhere in it opens the topic's page. A window names its topic once
// (a keyword such as "IDH_OBJECTLIST"); a window whose topic follows the focus gives a function. F1
// looks from the focused control outwards, through its windows, and opens the first topic it finds.
#include <functional>
#include <string>

class QWidget;

void SetWindowHelp(QWidget* window, std::string keyword);
void SetWindowHelp(QWidget* window, std::function<std::string()> topic);
// The topic of the widget or of the nearest of its parents that has one; empty when none has.
std::string WindowHelpTopic(const QWidget* widget);
