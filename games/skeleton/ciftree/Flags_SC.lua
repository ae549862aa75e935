FlagsInit:Create{ "SAVE_PROMPT_FL", "DOOR_OPEN_FL" }
