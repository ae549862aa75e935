-- Font script: the numbered fonts of the game's panels and captions.
FontsInit:Create{
  [1] = { qvName = "Body", winName = "DejaVu Sans", size = 14, weight = "normal", scale = true },
  [2] = { qvName = "Title", winName = "DejaVu Serif", size = 24, weight = "bold", scale = true },
}

-- Colour sets of the panels' controls: normal, disabled, mouse over, pressed.
ColorsInit:Create{
  [1] = { normal = Color:New(0xFFE8DCC0), disabled = Color:New(0xFF807868),
          mouseOver = Color:New(0xFFFFF4D8), pressed = Color:New(0xFFC8B890) },
  -- The diagnostics overlay's lines (Boot_SC's diagFontColor).
  [3] = { normal = Color:New(0xFFFFE060), disabled = Color:New(0xFFFFE060),
          mouseOver = Color:New(0xFFFFE060), pressed = Color:New(0xFFFFE060) },
}

-- The font of the panels' tooltips and of the watch dialog's lines.
FontsInit:Create{
  [4] = { qvName = "UIFont", winName = "DejaVu Sans", size = 12, weight = "normal", scale = true },
}
