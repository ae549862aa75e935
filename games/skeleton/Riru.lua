-- The title script: the window's title, which also names the player's folder.
WindowInit:Create{ title = "Skeleton House" }
