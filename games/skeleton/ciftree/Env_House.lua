-- Runs on the environment stream while the main scene is in the house.
AR:Summary{ env = "house_env" }
Log:Write("Env_House ran on " .. Scene.streamName)
