-- The title script: names the game's window and its folder in the player's files.
WindowInit:Create{ title = "The Lantern Keeper" }
