#pragma once
// What the scene stack asks of the application's managers.

#include "scene/stack_host.h"

class CEngineApp;

StackHost MakeAppStackHost(CEngineApp& app);
