-- The hero's own texts: the journal's page and entries, and the task.
AutotextInit:Create{
  PAGE_NOTES = "Notes",
  NOTE_DOOR_LOCKED = "The study door is locked. There must be a key.",
  NOTE_KEY = "I found a key by the door.",
  TASK_OPEN_DOOR = "Open the study door",
}
