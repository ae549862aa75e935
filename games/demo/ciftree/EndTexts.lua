-- Autotext of the ending: the ship's passage (s7) and the dawn (s8).
AutotextInit:Create{
  -- The keeper's last entry in the log, on the dawn's page and in the journal.
  ENTRY_DAWN = "Dawn. The lamp burned all night,<n>and the ship came safe past the rocks.<n>"
               .. "The gull has its nest again,<n>and I have my matches. The storm is over.",
  END_CREDITS = "<f2>The Lantern Keeper<f1><n><n>A sample game<n>for the engine<n><n>Story, scenes<n>and scripts<n>"
                .. "written for it<n><n>Pictures and movies<n>drawn by code<n><n>Sounds and music<n>made from numbers"
                .. "<n><n>Thank you for playing",
  THE_END = "THE END",
}
