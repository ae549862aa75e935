#!/usr/bin/env python3
"""Frame cost of the engine's particles against LÖVE's ParticleSystem.

The same workload in both programs, in one run: 10,000 live particles of one 8
x 8 picture, half transparent, spread over an 800 x 600 window and drifting
(in the engine, the sample game's fire settings scaled up in one AR:Particle
object of the first scene; in LÖVE 11.4, one ParticleSystem). Both simulate in
fixed steps of 1/30 s and start already full, fast-forwarded in such steps, so
that the particles' ages spread over the life time (LÖVE's particles emitted
in one update share one age and die together: fast-forwarded in one update,
half the count was left on average), and draw on the same OpenGL renderer
under Xvfb. LÖVE reports the mean count it drew; a round in which it drew less
than 98 % of the count in the frames counted stops the benchmark. Each program
runs to 60 and to 360 frames; the cost of a frame is the difference divided by
300, so start-up and exit drop out. CPU time is that of the whole process,
every thread. Rounds are shuffled; the table gives medians and the median of
the per-round engine / LÖVE ratios. The engine's frame also draws the sample
game's panels and cursor, which LÖVE's has not: a third program, the engine
with the same scene emitting nothing, shows what they cost.

    bench/compare_particles.py [--build build] [--rounds 5]

Installs Debian's `love` package when it is missing (as root, or with sudo).
"""

import os
import random
import shutil
import statistics
import sys
from pathlib import Path

from compare_frames import Program, bench_arguments, bench_session, love_game, packed_game, write_png

LIVE = 10000
LIFE = 2.0
RATE = LIVE / LIFE

PARTICLE_SCENE = f"""-- {LIVE} live particles of one picture over the whole window.
AR:Summary{{ env = "lighthouse" }}
fire = AR:Particle{{ ovl = "Spark", frequency = {RATE}, life = {LIFE}, fastForward = 3 }}
fire:AddSources("look", {{ Rect:New(0, 0, 8, 8) }})
fire:AddPosition("area", {{ min = Vector:New(0, 0, 0), max = Vector:New(800, 600, 0) }})
fire:AddVelocity("drift", {{ direction = Vector:New(0, -1, 0), minSpeed = 10, maxSpeed = 40, azimuthVariance = 3.1415927 }})
fire:AddColor("glow", {{ base = Color:New(128, 255, 180, 80) }})
"""
LOVE_PARTICLES = f"""local frames = tonumber(os.getenv("BENCH_FRAMES")) or 60
local system
local drawn = 0
function love.load()
  local image = love.graphics.newImage("spark.png")
  system = love.graphics.newParticleSystem(image, {LIVE})
  system:setParticleLifetime({LIFE})
  system:setEmissionRate({RATE})
  system:setEmissionArea("uniform", 400, 300)
  system:setPosition(400, 300)
  system:setDirection(-math.pi / 2)
  system:setSpread(2 * math.pi)
  system:setSpeed(10, 40)
  system:setColors(1, 0.7, 0.3, 0.5)
  for _ = 1, 90 do system:update(1 / 30) end
end
-- Fixed steps of 1/30 s, as in the engine: an update of a long frame would
-- give every particle it emits one age, and they would die together.
local pending = 0
function love.update(dt)
  pending = pending + dt
  while pending >= 1 / 30 do
    system:update(1 / 30)
    pending = pending - 1 / 30
  end
end
local counted = 0
function love.draw()
  love.graphics.draw(system)
  counted = counted + system:getCount()
  drawn = drawn + 1
  if drawn >= frames then love.event.quit() end
end
function love.quit()
  local file = os.getenv("BENCH_COUNT_FILE")
  if file and drawn > 0 then
    local out = io.open(file, "w")
    out:write(string.format("%.1f\\n", counted / drawn))
    out:close()
  end
end
"""


def spark_pixel(x, y):
    d = ((x - 3.5) ** 2 + (y - 3.5) ** 2) ** 0.5
    return (255, 255, 255, max(0, int(255 * (1 - d / 4))))


def make_programs(build, work):
    base = dict(os.environ, SDL_AUDIODRIVER="dummy")
    picture = work / "spark.png"
    write_png(picture, 8, 8, spark_pixel)
    engine = packed_game("engine", PARTICLE_SCENE, build, work, base, {"Spark.png": picture})
    # The same scene emitting nothing: what the sample game's own frame costs.
    idle_scene = PARTICLE_SCENE.replace(f"frequency = {RATE}", "frequency = 0")
    assert idle_scene != PARTICLE_SCENE
    idle = packed_game("engine, no particles", idle_scene, build, work, base, {"Spark.png": picture})

    folder = love_game(work / "love-particles", LOVE_PARTICLES)
    shutil.copy(picture, folder / "spark.png")
    love_env = dict(base, BENCH_COUNT_FILE=str(work / "love-count"))
    love = Program("LÖVE", ["love", str(folder)], love_env, frames_variable="BENCH_FRAMES")
    return [engine, idle, love]


def love_mean_count(work):
    """The mean number of particles LÖVE's last run drew a frame."""
    return float((work / "love-count").read_text())


def main():
    args = bench_arguments(__doc__, rounds=5).parse_args()
    figures = {}
    with bench_session("qv_particles_", needs_love=True) as (work, drawn):
        programs = make_programs(Path(args.build).resolve(), work)
        for program in programs:  # one run each before counting: files in the cache
            program.run(60, drawn)
        for round_number in range(args.rounds):
            jobs = [(p, n) for p in programs for n in (60, 360)]
            random.shuffle(jobs)
            results, love_counts = {}, {}
            for program, frames in jobs:
                results[program.name, frames] = program.run(frames, drawn)
                if program.name == "LÖVE":
                    love_counts[frames] = love_mean_count(work)
            # The mean over the frames counted, 61 to 360.
            count = (love_counts[360] * 360 - love_counts[60] * 60) / 300
            if count < LIVE * 0.98:
                sys.exit(f"LÖVE drew {count:.0f} particles a frame on average, not {LIVE}")
            figures.setdefault(("LÖVE", "count"), []).append(count)
            for program in programs:
                cpu60, wall60, *_ = results[program.name, 60]
                cpu360, wall360, *_ = results[program.name, 360]
                figures.setdefault((program.name, "cpu"), []).append((cpu360 - cpu60) / 300 * 1000)
                figures.setdefault((program.name, "wall"), []).append((wall360 - wall60) / 300 * 1000)
            print(f"round {round_number + 1} of {args.rounds} done", file=sys.stderr)

    names = [p.name for p in programs]
    print(f"{LIVE} live particles, 800 x 600")
    print("| figure | " + " | ".join(names) + " | engine / LÖVE |")
    print("|---|" + "---|" * (len(names) + 1))
    for title, key in (("CPU per frame, all threads", "cpu"), ("wall per frame", "wall")):
        medians = [statistics.median(figures[name, key]) for name in names]
        ratios = [e / l for e, l in zip(figures["engine", key], figures["LÖVE", key]) if l > 0]
        ratio = f"{statistics.median(ratios):.2f}" if ratios else "-"
        print(f"| {title} | " + " | ".join(f"{m:.2f} ms" for m in medians) + f" | {ratio} |")
    print(f"\nmedians of {args.rounds} shuffled rounds; the ratio is the median of the per-round ratios;"
          f" LÖVE drew {min(figures['LÖVE', 'count']):.0f} to {max(figures['LÖVE', 'count']):.0f} particles a frame")


if __name__ == "__main__":
    main()
