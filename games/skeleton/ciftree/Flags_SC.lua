-- The panels ask PreventTooltips_FL whether tooltips are kept back.
FlagsInit:Create{ "SAVE_PROMPT_FL", "PreventTooltips_FL", "KEY_TAKEN_FL", "DOOR_OPEN_FL" }
