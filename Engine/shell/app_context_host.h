#pragma once
// What scene contexts and the "Log" object ask of the application's managers.

#include "scene/context_host.h"
#include "scene/log_script.h"

class CEngineApp;

Scene::ContextHost MakeAppContextHost(CEngineApp& app);
Lua::LogHost MakeAppLogHost(CEngineApp& app);
