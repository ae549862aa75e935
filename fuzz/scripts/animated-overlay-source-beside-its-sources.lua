-- frames 5
-- An animated overlay given a source as well as its sources draws each
-- frame's rectangle added to that source: here 92 x 204 onto 32 x 64, the
-- fatal error of the script's own rectangles at the first draw, not a
-- finding.
summary = AR:Summary{ env = 'lighthouse', bg = 'Shore' }
candle = AR:AnimOverlay{ ovl = 'Candle', onScreen = Rect:New(120, 380, 152, 444),
                         sources = { Rect:New(0, 0, 32, 64), Rect:New(32, 0, 64, 64) }, fps = 8, loop = true,
                         source = Rect:New(0, 0, 60, 140) }
