AR:Summary{ env = "lighthouse" }  -- the ship's cut-scene comes here
