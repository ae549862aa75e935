-- The keeper's texts: the log's page, its entries and the keeper's tasks.
AutotextInit:Create{
  PAGE_LOG = "The keeper's log",
  ENTRY_LAMP_DARK = "Dusk, and a storm coming. A ship is out on the sea, and the lamp is dark.",
  ENTRY_LAMP_ROOM = "The lamp's lens has fallen off its stand, and there is no oil in it.",
  ENTRY_LETTER_READ = "The old keeper's letter: oil in the store room, and the gulls have my matches.",
  ENTRY_STORE_OPENED = "Opened the store room with the key from the workshop.",
  ENTRY_LENS_SET = "The lens is back on its stand.",
  ENTRY_LAMP_FILLED = "Filled the lamp with oil.",
  ENTRY_MATCHES_TAKEN = "Picked my matches up from the gallery floor. Now to light the lamp.",
  ENTRY_LAMP_LIT = "Lit the lamp at dusk. Its beam sweeps the rocks.",
  TASK_LIGHT_LAMP = "Light the lamp",
  TASK_OPEN_STORE = "Open the store room",
  TASK_FIND_OIL = "Find oil for the lamp",
  TASK_FIND_MATCHES = "Find my matches",
}
