-- The gull's texts.
AutotextInit:Create{
  TASK_FIND_FISH = "Find a fish",
}
