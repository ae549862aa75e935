-- Autotext: every text the player reads, by key. The boot script names this
-- file; a key keeps the text of the first file that defines it.
AutotextInit:Create{
  -- The player's panels (UI_Player).
  UI_JOURNAL = "Journal",
  UI_TASKS = "Tasks",
  UI_TASKS_HOW = "Done one? Click its box: a tick if it is done.",
  TASK_NOT_YET = "Not done yet.",
  UI_CLOSE = "Close",
  LAMP_ROOM_SAVE = "Lamp Room",
  KEEPER_NOTES = "Keeper's notes",
  KEEPER_NOTES_TIP = "Notes in the log as you play",
  CHEAT_STREAMS = "Streams", CHEAT_SCENE = "Scene (Enter)", CHEAT_NEW_STREAM = "New stream",
  CHEAT_BEGIN = "Begin", CHEAT_FLAGS = "Flags", CHEAT_TRUE = "true", CHEAT_FALSE = "false",
  CHEAT_ITEMS = "Items", CHEAT_HELD = "held", CHEAT_VARIABLES = "Variables (Enter)",
  CHEAT_DAY_TIME = "Day, hour, minute", CHEAT_SENIOR = "senior", CHEAT_APPLY = "Apply",
  CHEAT_SAVE = "Apply and save", CHEAT_LOAD = "Load cheat save", CHEAT_CLOSE = "Close",
  KEEPER_LETTER = "<u>Dear keeper,<u><n>the oil is in the store room<n>under the workshop; its key<n>"
                  .. "hangs on the hook there.<n>The gulls took your matches<n>to their nest on the cliff.<n>  - A.",
}

-- The keeper's chapter: the gallery (s0), the lamp room (s1), the
-- workshop (s2) and the lens (s3). A voice line's caption has the sound's
-- name as its key.
AutotextInit:Create{
  KEEPERDARK = "The lamp is dark, and a ship is out there.",
  KEEPERHELLO = "Lens, oil and a flame, and the lamp will burn.",
  LAMP_ROOM_CAPTION = "The lamp is cold and dark.",
  STORM_TELEGRAM = "<u>Telegram<u><n>Storm at dusk. The Marigold<n>passes the rocks tonight.",
  LAMP_NO_OIL = "The lamp is empty, and I have no oil.",
  LAMP_FILLED = "The lamp is full of oil.",
  LAMP_FULL = "The lamp is full already.",
  LAMP_NEEDS_OIL = "The lens is back. Now the lamp needs oil.",
  LAMP_NEEDS_FLAME = "Full of oil. It needs a flame.",
  LAMP_LIT = "The lamp blazes out over the sea!",
  LENS_HINT = "Click the lens to pick it up (or hold the button), carry it over the holder and let it drop in. "
              .. "Left edge: back.",
  LENS_SET = "The lens sits on its stand again.",
  KEY_TAKEN = "The store room's key.",
  STORE_LOCKED = "The store room is locked. Its key hangs on the hook beside the door.",
  STORE_LOCKED_HOLD_KEY = "Locked. Click the key in the bar below to hold it, then click the door.",
  STORE_OPENED = "The key turns: the store room is open.",
  MATCHES_TAKEN = "My matches! The gull brought them back.",
  GALLERY_HINT = "The door at the foot of the tower leads down to the lamp room.",
  COIN_FOUND = "A coin by the candle: %d in the purse now.",
}

-- The names of the hot spots, shown beside the pointer (HotSpots).
AutotextInit:Create{
  SPOT_TOWER = "The tower door: down to the lamp room",
  SPOT_MATCHES = "My matchbox",
  SPOT_LAMP = "The lamp",
  SPOT_LETTER = "A letter",
  SPOT_DOWN_TO_WORKSHOP = "Down the stairs to the workshop",
  SPOT_OUT_TO_GALLERY = "Out to the gallery",
  SPOT_KEY = "A key on its hook",
  SPOT_STORE_DOOR = "The store room's door",
  SPOT_COIN = "A coin",
  SPOT_PLAY_OTHER = "The gulls: play the gull (or the keeper again)",
  SPOT_UP_TO_LAMP_ROOM = "Up the stairs to the lamp room",
}

-- The names of the items in the inventory strip, by the item's name
-- (UI_Player).
AutotextInit:Create{
  ITEM_LANTERN = "The keeper's lantern",
  ITEM_KEY = "The store room's key",
  ITEM_LETTER = "The old keeper's letter",
  ITEM_COINS = "My purse",
  ITEM_MAP = "The map of the coast",
  ITEM_OIL = "A flask of lamp oil",
  ITEM_MATCHES = "My matchbox",
}

-- The lamp panel and the error dialog of the UI (UI_Main_SC).
AutotextInit:Create{
  FILL_LAMP = "Fill the lamp",
  FILL_LAMP_TIP = "Pour a flask of oil into the lamp",
  OIL_BEFORE = "Flasks in the lamp: ",
  OIL_AFTER = "",
  CLOSE = "Close",
}
