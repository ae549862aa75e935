InventoryInit:Create{ ovl = "Pointer" }
