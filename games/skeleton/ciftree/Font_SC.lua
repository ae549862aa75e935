FontsInit:Create{
  [1] = { qvName = "Body", winName = "DejaVu Sans", size = 14, weight = "normal", scale = true },
}
