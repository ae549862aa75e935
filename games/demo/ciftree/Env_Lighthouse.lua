-- The lighthouse's own stream: it runs while the main stream's scene is in
-- the lighthouse.
AR:Summary{ env = "lighthouse_sea" }

Log:Write("Env_Lighthouse ran on " .. Scene.streamName)
