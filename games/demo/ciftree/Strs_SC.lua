-- Boot script: the game's strings: what the keeper is called.
StrTableInit:Create{ "KEEPER_NAME_ST" }
