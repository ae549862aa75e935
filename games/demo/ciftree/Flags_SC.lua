-- Boot script: the game's flags. The lamp room lights the lamp; a new game
-- sets NOTHING_DONE_FL on the gallery until the keeper leaves it, and while
-- it is set the game neither saves itself nor asks to be saved.
FlagsInit:Create{ "LAMP_LIT_FL", "NOTHING_DONE_FL", "met_the_keeper_fl" }
-- The lamp's lens back in its holder (s2).
FlagsInit:Create{ "LENS_SET_FL" }
-- The keeper's notes switch of the UI's bar (UI_Main_SC); the panels ask
-- whether tooltips are kept back.
FlagsInit:Create{ "KEEPER_NOTES_FL", "PreventTooltips_FL" }
-- The store room's door, opened with the key (s2); the letter read; the
-- coin by the candle found (s2).
FlagsInit:Create{ "STORE_OPEN_FL", "LETTER_READ_FL", "COIN_FOUND_FL" }
-- The story told to its end: dawn has come (s8).
FlagsInit:Create{ "GAME_ENDED_FL" }
-- The shore chapter: the oil taken from the store room's cask (s4), the
-- gull called from the shore (s5), the matchbox found in the nest and
-- dropped on the gallery by the gull (s6).
FlagsInit:Create{ "OIL_TAKEN_FL", "GULL_CALLED_FL", "MATCHES_FOUND_FL", "MATCHES_DROPPED_FL" }
-- The keeper's chapter: the key taken from its hook (s2), the letter taken
-- from the table (s1), the lamp filled with oil (s1), the matches picked up
-- on the gallery (s0).
FlagsInit:Create{ "KEY_TAKEN_FL", "LETTER_TAKEN_FL", "LAMP_FILLED_FL", "MATCHES_TAKEN_FL" }
