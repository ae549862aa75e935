#!/usr/bin/env python3
"""Frame cost of the engine's text against LÖVE's printf and its Text object.

The same workload in both programs, in one run: 2,000 characters of prose
wrapped in a 760 pixels wide box of an 800 x 600 window, drawn every frame,
either unchanged or with its colour fading all the time. The engine draws it
as a text object of the first scene (AR:Text) and as a label of a panel
(whose colour fades while the scene disables and enables it in turn, every 8
frames); LÖVE 11.4 with love.graphics.printf and with a Text object made once
(its colour from love.graphics.setColor, changed every frame while fading).
Both sides use the same face, DejaVu Sans, and the same glyph height in the
sense that matters for the work: the engine's layout is measured first (a
scene finds its height and line height), and LÖVE takes the size whose line
height is nearest the engine's and the wrap width nearest the box's at which
it gives the same number of lines (sizes are whole points, and the two lay
glyphs out a little differently). A blank frame of each program (the engine: the same
scene without the text; LÖVE: nothing drawn) is measured too: the table
gives what the text adds to it.

Each program runs to 60 and to 360 frames under Xvfb; the cost of a frame is
the difference divided by 300, so start-up and exit drop out. CPU time is
that of the whole process, every thread. Rounds are shuffled; the table gives
medians, the spread of the rounds and the median of the per-round ratios.

    bench/compare_text.py [--build build] [--rounds 7]

Installs Debian's `love` package when it is missing (as root, or with sudo).
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
from pathlib import Path

from compare_frames import Program, bench_arguments, bench_session, load, love_game, packed_game, run_rounds

CHARACTERS = 2000
BOX = (20, 20, 780, 580)
FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def prose():
    """CHARACTERS characters of words and spaces, the same every run (no markup)."""
    words = ("the keeper climbs the winding stair and lights the lamp while ships pass the rock in the dark "
             "gulls cry over the water and the wind turns the pages of the log on the table").split()
    text, i = "", 0
    while len(text) < CHARACTERS:
        text += words[i % len(words)] + " "
        i += 1
    return text[:CHARACTERS - 1] + "."


TEXT = prose()
SUMMARY = 'AR:Summary{ env = "lighthouse" }\n'
ENGINE_TEXT = (f'AR:Text{{ onScreen = Rect:New({BOX[0]}, {BOX[1]}, {BOX[2]}, {BOX[3]}), text = [[{TEXT}]],\n'
               '          useAutotext = false, fontNum = 1, fontColor = 1, font = { horzAlign = "left", wrap = true } }\n')
ENGINE_LABEL = f'''local panel = Panel:Regular{{ save = false, captureClicks = false, setCursor = false }}
panel:AddBg{{ name = "BenchPanel", onScreen = Rect:New({BOX[0]}, {BOX[1]}, {BOX[2]}, {BOX[3]}) }}
panel:AddStatic{{ name = "BenchText", onScreen = Rect:New(0, 0, {BOX[2] - BOX[0]}, 0), font = {{ name = "Body", wrap = true }} }}
Message:Send("setText", "BenchText", 0, [[{TEXT}]], false)
'''
# Disables and enables the label in turn: its colour fades all the time.
ENGINE_FADING = '''local frames, enabled = 0, true
AR:Override{ Run = function(self)
  frames = frames + 1
  if frames % 8 == 0 then
    enabled = not enabled
    Message:Send(enabled and "enable" or "disable", "BenchText", 0, "", false)
  end
end }
'''
# Finds the text object's height and that of one line by letting each scroll
# out of its box by a chosen offset: it is done once the offset passes it.
ENGINE_MEASURE = SUMMARY + f'''local box = Rect:New({BOX[0]}, {BOX[1]}, {BOX[2]}, {BOX[3]})
local searches = {{}}
for _, text in ipairs({{ [[{TEXT}]], "Hg" }}) do
  table.insert(searches, {{ low = 0, high = 8192, object = AR:Text{{ onScreen = box, text = text, useAutotext = false,
    fontNum = 1, fontColor = 1, font = {{ horzAlign = "left", wrap = true }} }} }})
end
AR:Override{{ Run = function(self)
  local open = false
  for _, s in ipairs(searches) do
    if s.probe then
      if s.object.done then s.high = s.probe else s.low = s.probe end
      s.object:Reset()
      s.probe = nil
    end
    if s.high - s.low > 1 then
      s.probe = math.floor((s.low + s.high) / 2)
      s.object.yOffset = -s.probe
      open = true
    end
  end
  if not open and not reported then
    reported = true
    Log:Write("bench text height " .. (searches[1].high - 1) .. " line " .. (searches[2].high - 1))
  end
end }}
'''

LOVE_MAIN = f"""local frames = tonumber(os.getenv("BENCH_FRAMES")) or 60
local how = os.getenv("BENCH_HOW")  -- blank, printf, text; with "fading" the colour changes every frame
local fading = os.getenv("BENCH_FADING") == "1"
local lines, lineHeight = tonumber(os.getenv("BENCH_LINES")), tonumber(os.getenv("BENCH_LINE_HEIGHT"))
local content = [[{TEXT}]]
local width = {BOX[2] - BOX[0]}
local font, text
local drawn = 0
-- An error ends the run (LÖVE would otherwise show it and wait).
function love.errorhandler(message)
  io.stderr:write(tostring(message) .. string.char(10))
  os.exit(1)
end
function love.load()
  -- The size whose line height is nearest the engine's, the wrap width
  -- nearest the box's at which it gives the engine's line count.
  local sizes = {{}}
  for size = 6, 40 do table.insert(sizes, size) end
  local function miss(size) return math.abs(love.graphics.newFont("face.ttf", size):getHeight() - lineHeight) end
  table.sort(sizes, function(a, b) return miss(a) < miss(b) or (miss(a) == miss(b) and a < b) end)
  for _, size in ipairs(sizes) do
    local f = love.graphics.newFont("face.ttf", size)
    for step = 0, 120 do
      for _, w in ipairs({{ width + step, width - step }}) do
        local _, wrapped = f:getWrap(content, w)
        if not font and #wrapped == lines then font, width = f, w end
      end
    end
    if font then break end
  end
  if not font then error("no size wraps the text into " .. lines .. " lines") end
  love.graphics.setFont(font)
  text = love.graphics.newText(font)
  text:setf(content, width, "left")
  local out = os.getenv("BENCH_SIZE_FILE")
  if out then
    local file = io.open(out, "w")
    file:write(string.format("%d %d %d\\n", font:getHeight(), width, lines))
    file:close()
  end
end
function love.draw()
  if fading then
    local c = 0.6 + 0.4 * math.sin(drawn * 0.2)
    love.graphics.setColor(c, c * 0.95, c * 0.85, 1)
  else
    love.graphics.setColor(0.91, 0.86, 0.75, 1)
  end
  if how == "printf" then
    love.graphics.printf(content, {BOX[0]}, {BOX[1]}, width, "left")
  elseif how == "text" then
    love.graphics.draw(text, {BOX[0]}, {BOX[1]})
  end
  drawn = drawn + 1
  if drawn >= frames then love.event.quit() end
end
"""


def measure_engine(build, work, base, display):
    """(text height, line height) of the engine's text object, in pixels."""
    program = packed_game("measure", ENGINE_MEASURE, build, work, base)
    env = dict(program.env, QV_MAX_FRAMES="120", **display)
    out = subprocess.run(program.command, env=env, cwd=program.cwd, stdin=subprocess.DEVNULL, capture_output=True,
                         text=True).stdout
    found = re.search(r"bench text height (\d+) line (\d+)", out)
    if not found:
        sys.exit("the engine did not report the text's height")
    return int(found.group(1)), int(found.group(2))


def make_programs(build, work, lines, line_height):
    base = dict(os.environ, SDL_AUDIODRIVER="dummy")
    engines = [packed_game("engine blank", SUMMARY, build, work, base),
               packed_game("engine text object", SUMMARY + ENGINE_TEXT, build, work, base),
               packed_game("engine label", SUMMARY + ENGINE_LABEL, build, work, base),
               packed_game("engine blank, toggling", SUMMARY + ENGINE_FADING, build, work, base),
               packed_game("engine label, fading", SUMMARY + ENGINE_LABEL + ENGINE_FADING, build, work, base)]
    folder = love_game(work / "love-text", LOVE_MAIN)
    shutil.copy(FACE, folder / "face.ttf")  # LÖVE reads files of its game's folder only
    loves = []
    for name, how, fading in (("LÖVE blank", "blank", False), ("LÖVE printf", "printf", False),
                              ("LÖVE Text", "text", False), ("LÖVE printf, fading", "printf", True),
                              ("LÖVE Text, fading", "text", True)):
        env = dict(base, BENCH_HOW=how, BENCH_FADING="1" if fading else "0", BENCH_LINES=str(lines),
                   BENCH_LINE_HEIGHT=str(line_height), BENCH_SIZE_FILE=str(work / "love-size"))
        loves.append(Program(name, ["love", str(folder)], env, frames_variable="BENCH_FRAMES"))
    return engines + loves


# What each program's frame is measured against: the text it adds to a blank frame.
BLANK_OF = {"engine text object": "engine blank", "engine label": "engine blank",
            "engine label, fading": "engine blank, toggling", "LÖVE printf": "LÖVE blank", "LÖVE Text": "LÖVE blank",
            "LÖVE printf, fading": "LÖVE blank", "LÖVE Text, fading": "LÖVE blank"}
# The engine's figures set against LÖVE's Text object, which keeps its glyphs as one mesh.
AGAINST = {"engine text object": "LÖVE Text", "engine label": "LÖVE Text", "engine label, fading": "LÖVE Text, fading"}


def spread(values):
    return f"{min(values):.2f}-{max(values):.2f}"


def main():
    args = bench_arguments(__doc__, rounds=7).parse_args()
    with bench_session("qv_text_", needs_love=True) as (work, drawn):
        build = Path(args.build).resolve()
        height, line_height = measure_engine(build, work, dict(os.environ, SDL_AUDIODRIVER="dummy"), drawn)
        lines = round(height / line_height)
        programs = make_programs(build, work, lines, line_height)
        for program in programs:  # one run each before counting: files in the cache
            program.run(60, drawn)
        love_line, love_width, _ = (work / "love-size").read_text().split()
        before = load()
        jobs = {(p.name, n): (lambda p=p, n=n: p.run(n, drawn)) for p in programs for n in (60, 360)}
        results = run_rounds(jobs, args.rounds)
        after = load()

    cpu = {p.name: [(r[p.name, 360][0] - r[p.name, 60][0]) / 300 * 1000 for r in results] for p in programs}
    added = {name: [c - b for c, b in zip(cpu[name], cpu[blank])] for name, blank in BLANK_OF.items()}
    print(f"{CHARACTERS} characters in {lines} lines ({height} px; engine line {line_height} px, "
          f"LÖVE line {love_line} px, wrapped at {love_width} px), 800 x 600")
    print("| program | CPU per frame, all threads | the text's part (over its blank frame) | spread of the rounds |")
    print("|---|---|---|---|")
    for p in programs:
        part = f"{statistics.median(added[p.name]):.2f} ms" if p.name in added else "-"
        spread_of = spread(added[p.name]) if p.name in added else spread(cpu[p.name])
        print(f"| {p.name} | {statistics.median(cpu[p.name]):.2f} ms | {part} | {spread_of} ms |")
    print("\n| engine / LÖVE's Text object, the text's part | median of the per-round ratios | spread |")
    print("|---|---|---|")
    for engine, love in AGAINST.items():
        ratios = [e / l for e, l in zip(added[engine], added[love]) if l > 0]
        if ratios:
            print(f"| {engine} / {love} | {statistics.median(ratios):.2f} | {spread(ratios)} |")
    print(f"\nmedians of {args.rounds} shuffled rounds; {before} before the rounds, {after} after")


if __name__ == "__main__":
    main()
