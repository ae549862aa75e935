-- Autotext: every text the player reads, by key. The boot script names this
-- file; a key keeps the text of the first file that defines it.
AutotextInit:Create{
  -- The player's panels (UI_Player).
  UI_JOURNAL = "Journal",
  UI_TASKS = "Tasks",
  UI_CLOSE = "Close",
  LAMP_ROOM_SAVE = "Lamp Room",
  KEEPER_NOTES = "Keeper's notes",
  KEEPER_NOTES_TIP = "Notes in the log as you play",
  CHEAT_STREAMS = "Streams", CHEAT_SCENE = "Scene (Enter)", CHEAT_NEW_STREAM = "New stream",
  CHEAT_BEGIN = "Begin", CHEAT_FLAGS = "Flags", CHEAT_TRUE = "true", CHEAT_FALSE = "false",
  CHEAT_ITEMS = "Items", CHEAT_HELD = "held", CHEAT_VARIABLES = "Variables (Enter)",
  CHEAT_DAY_TIME = "Day, hour, minute", CHEAT_SENIOR = "senior", CHEAT_APPLY = "Apply",
  CHEAT_SAVE = "Apply and save", CHEAT_LOAD = "Load cheat save", CHEAT_CLOSE = "Close",
  LAMP_ROOM_CAPTION = "The lamp hums as it warms.",
  KEEPER_LETTER = "<u>Dear keeper,<u><n>the lamp must burn<n>until the boats are home.<n>  - A.",
  CREDITS = "<f2>The Lantern Keeper<f1><n><n>A sample game<n><n>Scenes, scripts<n>and pictures<n>"
            .. "made for the engine<n><n>Thank you for playing",
}

-- The lamp panel and the error dialog of the UI (UI_Main_SC).
AutotextInit:Create{
  FILL_LAMP = "Fill the lamp",
  FILL_LAMP_TIP = "Pour a flask of oil into the lamp",
  OIL_BEFORE = "Oil: ",
  OIL_AFTER = " flasks",
  LOW = "Low", HIGH = "High", CLEAR = "Clear", AMBER = "Amber",
  FLAME_TIP = "How high the flame burns",
  LENS_TIP = "The glass in front of the flame",
  CLOSE = "Close",
}
