#pragma once
// How the game-state receivers answer: an action of a type with a value,
// addressed to a named UI object (the engine UI manager's TakeAction with
// type, victim and value). An empty sender sends nothing.

#include <functional>
#include <string>

#include "qvui/actions/action.h"

using ActionSender = std::function<void(UI::Action::Type type, const std::string& victim, double value)>;
