FontsInit:Create{
  [1] = { qvName = "Body", winName = "DejaVu Sans", size = 14, weight = "normal", scale = true },
}
ColorsInit:Create{
  [1] = { normal = Color:New(0xFFE8DCC0), disabled = Color:New(0xFF807868),
          mouseOver = Color:New(0xFFFFF4D8), pressed = Color:New(0xFFC8B890) },
}
