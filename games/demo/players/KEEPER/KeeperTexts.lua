-- The keeper's texts: the log's page, its entries and the keeper's tasks.
AutotextInit:Create{
  PAGE_LOG = "The keeper's log",
  ENTRY_LAMP_LIT = "Lit the lamp at dusk. The workshop key hangs on my belt.",
  TASK_LIGHT_LAMP = "Light the lamp",
}
