-- Autotext of the shore chapter: the store room (s4), the map (MapView),
-- the shore (s5) and the gulls' nest (s6). The boot script names this file.
AutotextInit:Create{
  -- The store room.
  STORE_OIL_TAKEN = "You fill a flask from the cask: lamp oil.",
  STORE_CASK_DRY = "The cask is dry now. One flask was all it held.",
  STORE_LOGBOOK = "<u>The keeper's logbook<u><n><n>12 March. Fog. Lamp lit at four.<n>"
                  .. "14 March. The gulls took a spoon off the sill.<n>"
                  .. "20 March. Oil cask down to its last flask.<n>"
                  .. "2 April. A gull brought back my ring.<n>"
                  .. "         They give back what they take,<n>         if you whistle nicely.<n><n>"
                  .. "(Click to close the book.)",
  ENTRY_OIL_TAKEN = "Filled a flask of lamp oil from the cask in the store room.",
  -- The map.
  MAP_WHERE = "Where to?",
  MAP_GALLERY = "The gallery",
  MAP_SHORE = "The shore",
  MAP_NO_PATH = "Keeper: No path leads there.",
  MAP_HERE = "You are here",
  -- The purse (Purse).
  PURSE_COUNT = "Coins in the purse: %d<n>(Click to close the purse.)",
  -- The shore: the keeper's line at the cliff and the whistle (the captions
  -- of the sounds of those names).
  KEEPERNEST = "Keeper: Only a gull could reach that nest.",
  WHISTLE = "(The keeper whistles for the gulls.)",
  SHORE_WELCOME = "The shore below the tower. Gulls nest high on the cliff: turn left to look up at it.",
  SHORE_HINT = "The logbook said gulls give back what they take if you whistle. Turn left to the cliff, "
               .. "and click the nest.",
  ENTRY_GULL_CALLED = "Whistled for the gulls at the shore: only a gull can reach their nest on the cliff.",
  ENTRY_MATCHES_DROPPED = "A gull dropped my matchbox on the gallery! It is lying on the floor up there.",
  -- The gulls' nest.
  NEST_FLY = "Fly to the gallery",
  GULL_ARRIVES = "You are the gull now. Something of the keeper's shines in your nest.",
  GULL_NEEDS_MATCHES = "Not with an empty beak: the keeper wants the box that rattles.",
  GULL_TAKES_MATCHES = "You take the matchbox in your beak.",
  -- The hot spots' names (HotSpots).
  SPOT_CASK = "The oil cask",
  SPOT_LOGBOOK = "The old keeper's logbook",
  SPOT_BACK_TO_WORKSHOP = "Back to the workshop",
  SPOT_NEST = "The gulls' nest: whistle for a gull",
  SPOT_UP_THE_TOWER = "The tower door: up to the gallery",
  SPOT_GULL_MATCHBOX = "The keeper's matchbox",
  SPOT_FLY = "Fly to the lighthouse's gallery",
}
