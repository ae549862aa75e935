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
  LAMP_ROOM_CAPTION = "The lamp hums as it warms.",
  KEEPER_LETTER = "<u>Dear keeper,<u><n>the lamp must burn<n>until the boats are home.<n>  - A.",
  CREDITS = "<f2>The Lantern Keeper<f1><n><n>A sample game<n><n>Scenes, scripts<n>and pictures<n>"
            .. "made for the engine<n><n>Thank you for playing",
}
