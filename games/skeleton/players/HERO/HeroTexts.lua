AutotextInit:Create{ PAGE_NOTES = "Notes" }
