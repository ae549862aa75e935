-- frames 20
-- Hooks that call back into the object running them: a timer that resets
-- itself from OnDone and deletes itself from Run, a movie and a particle
-- effect touched from their own hooks, and a coroutine dropped mid-way.
summary = AR:Summary{ env = 'lighthouse' }
O, B, S, J, P, C = {}, {}, {}, {}, {}, {}
local function try(f, ...) pcall(f, ...) Fuzz:Check() end
O[1] = AR:Timer{ duration = 0.05, OnDone = function(self) try(function() self:Reset{ duration = 0.05 } end) end }
O[2] = AR:Timer{ duration = 1, Run = function(self) try(function() O[2] = nil Fuzz:Collect() end) end }
O[3] = AR:Physics{ bounds = Vector:New(0, 12, 20, 0), gravity = Vector:New(0, -10),
                   OnStep = function(self) try(function() self:FastForward(1) end) end }
try(function() B[1] = O[3]:CreateBody{ position = Vector:New(5, 5) } end)
try(function() S[1] = B[1]:CreateShape{ radius = 0.5, density = 1 } end)
C[1] = coroutine.create(function() try(function() O[1]:Reset() end) coroutine.yield() end)
coroutine.resume(C[1])
C[1] = nil Fuzz:Collect()
