#pragma once
// Work run in a child of this process, for games played in-process on a
// real X server: the child ends without the exit's clean-up, since the
// system's OpenGL libraries, loaded and dropped with the X video driver,
// keep allocations that a leak check would count.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// Runs `work` in a child and answers the text it returned; nothing when the
// child ended without answering or had not answered after `timeout` (it is
// then killed).
std::optional<std::string> RunInChild(const std::function<std::string()>& work, std::chrono::milliseconds timeout);
