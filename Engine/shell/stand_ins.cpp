#include "shell/stand_ins.h"
