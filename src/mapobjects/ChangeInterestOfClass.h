#pragma once
// The declared interest of a class by its type alone, for those that look at what the classes hear
// without an object of each (an undeclared class hears every code).
#include "mapobjects/TChangeInterest.h"

#include <typeinfo>

TChangeInterest ChangeInterestOf(const std::type_info& type);
