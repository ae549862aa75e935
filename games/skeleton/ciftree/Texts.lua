-- Every text the player reads, by key (Boot_SC names this file).
AutotextInit:Create{
  KEY_FOUND = "A key, on the floor by the door.",
  DOOR_LOCKED = "The door is locked.",
  DOOR_OPENS = "The key turns; the door creaks open.",
  SAVE = "Save", LOAD = "Load", QUIT = "Quit", OK = "OK", CANCEL = "Cancel", CLOSE = "Close",
  YES = "Yes", NO = "No", NOTES = "Notes", TASKS = "Tasks",
  SAVE_QUERY = "Save the game first?", EXIT_QUERY = "Leave the game?",
  OVERWRITE_QUERY = "A save of that name exists. Replace it?",
}
