-- Font script: the numbered fonts of the game's panels and captions.
FontsInit:Create{
  [1] = { qvName = "Body", winName = "DejaVu Sans", size = 14, weight = "normal", scale = true },
  [2] = { qvName = "Title", winName = "DejaVu Serif", size = 24, weight = "bold", scale = true },
}
