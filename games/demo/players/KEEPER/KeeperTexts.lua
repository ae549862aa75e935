-- The keeper's texts: the log's page, its entries and the keeper's tasks.
AutotextInit:Create{
  PAGE_LOG = "The keeper's log",
  ENTRY_LAMP_LIT = "Lit the lamp at dusk. The workshop key hangs on my belt.",
  TASK_LIGHT_LAMP = "Light the lamp",
  ENTRY_STORE_OPENED = "Opened the store room with the workshop key.",
  TASK_OPEN_STORE = "Open the store room",
}
