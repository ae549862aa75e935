-- The gull's texts: its page of the journal, its entries and its tasks.
AutotextInit:Create{
  TASK_FIND_FISH = "Find a fish",
  PAGE_GULL = "The gull's nest",
  TASK_BRING_MATCHES = "Fetch the keeper's matches from the nest",
  ENTRY_GULL_WOKEN = "The keeper whistled from the shore. Something of the keeper's shines in my nest.",
  ENTRY_GULL_FOUND_MATCHES = "A little box that rattles: the keeper's matches. I'll drop them on the gallery.",
}
