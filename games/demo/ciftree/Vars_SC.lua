-- Boot script: the game's variables: the nights the lamp has burned and the
-- oil left in it.
VarTableInit:Create{ "NIGHTS_VT", "OIL_VT" }
-- The coins in the keeper's purse (the inventory's Coins counts them).
VarTableInit:Create{ "COINS_VT" }
