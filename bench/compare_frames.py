#!/usr/bin/env python3
"""Frame cost of the engine against LÖVE and SDL's renderer alone.

The same workload in three programs: 500 turned, half-transparent 64 x 64
quads of one picture at 800 x 600 (in the engine, 500 AR:Overlay objects in
the first scene of a game made from the sample game). Each program runs to 60
and to 360 frames under Xvfb, where the swap really draws; the cost of a frame
is the difference divided by 300, so start-up and exit drop out. CPU time is
that of the whole process, every thread (the rasteriser's threads do most of
the work). Start-up is a run of one frame on SDL's offscreen driver (LÖVE:
an empty game): the time from just before the process starts to the return
of its first present, caught in every program by the same preloaded shim
(first_present.c), and apart from it the time to the process's exit. Rounds
are shuffled; the table gives medians and, per figure, the median of the
engine / LÖVE ratio taken round by round.

    bench/compare_frames.py [--build build] [--rounds 7]

Installs Debian's `love` package when it is missing (as root, or with sudo).

With --against OLD_BUILD it compares two builds of the engine instead: each
runs its own sample game, unchanged but for vertical sync turned off, in the
scene the game starts in, to 60 and to 360 frames under Xvfb; the table gives
the medians of CPU and wall per frame and the new / old ratio round by round.

    bench/compare_frames.py --build build --against ../old/build [--rounds 7] [--scene s0.lua]

--scene gives both games the same first scene, as a loose script.
"""

import argparse
import contextlib
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
QUADS_SCENE = """-- 500 turned, half-transparent quads of one picture.
AR:Summary{ env = "lighthouse" }
for i = 0, 499 do
  local angle = (i % 360) * math.pi / 180
  local x, y = (i * 97) % 736 + 32, (i * 61) % 536 + 32
  AR:Overlay{
    ovl = "Quad",
    source = Rect:New(0, 0, 64, 64),
    onScreen = Rect:New(0, 0, 64, 64),
    transform = Matrix:Translation(-32, -32, 0) * Matrix:RotationAngle("z", angle) * Matrix:Translation(x, y, 0),
    modColor = Color:New(128, 255, 255, 255),
  }
end
"""
LOVE_CONF = """function love.conf(t)
  t.window.width = 800
  t.window.height = 600
  t.window.vsync = 0
end
"""
LOVE_QUADS = """local frames = tonumber(os.getenv("BENCH_FRAMES")) or 60
local image
local drawn = 0
function love.load() image = love.graphics.newImage("quad.png") end
function love.draw()
  love.graphics.setColor(1, 1, 1, 0.5)
  for i = 0, 499 do
    local angle = (i % 360) * math.pi / 180
    love.graphics.draw(image, (i * 97) % 736 + 32, (i * 61) % 536 + 32, angle, 1, 1, 32, 32)
  end
  drawn = drawn + 1
  if drawn >= frames then love.event.quit() end
end
"""
LOVE_EMPTY = """function love.draw() love.event.quit() end
"""


def write_png(path, width, height, pixel):
    """An RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) +
                     chunk(b"IEND", b""))


def quad_pixel(x, y):
    return ((x * 4) & 0xFF, (y * 4) & 0xFF, ((x ^ y) * 8) & 0xFF, 255)


def ensure_love():
    if shutil.which("love"):
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends", "love"], check=True, env=env)


def run(command, env, cwd=None):
    """(cpu seconds, wall seconds, peak MiB, seconds to the first present or None) of one whole run."""
    shown = env.get("BENCH_FIRST_PRESENT")
    if shown:
        Path(shown).unlink(missing_ok=True)
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"{command[0]} failed with {process.returncode}")
    first = None
    if shown:
        try:
            first = float(Path(shown).read_text()) - start
        except (OSError, ValueError):
            sys.exit(f"{command[0]}: no present seen by the shim")
    return usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss / 1024, first


class Program:
    def __init__(self, name, command, env, cwd=None, frames_variable=None, frames_argument=False, startup=None):
        self.name, self.command, self.env, self.cwd = name, command, env, cwd
        self.frames_variable, self.frames_argument = frames_variable, frames_argument
        self.startup = startup or self  # what start-up is measured on

    def run(self, frames, display):
        env = dict(self.env)
        env.update(display)
        command = list(self.command)
        if self.frames_variable:
            env[self.frames_variable] = str(frames)
        if self.frames_argument:
            command.append(str(frames))
        return run(command, env, self.cwd)


def make_programs(build, work):
    base = dict(os.environ, SDL_AUDIODRIVER="dummy")
    picture = work / "quad.png"
    write_png(picture, 64, 64, quad_pixel)

    # The engine: the sample game with the quads as its first scene.
    engine = packed_game("engine", QUADS_SCENE, build, work, base, {"Quad.png": picture})

    # LÖVE: the quads, and an empty game for start-up.
    love_quads, love_empty = love_game(work / "love-quads", LOVE_QUADS), love_game(work / "love-empty", LOVE_EMPTY)
    shutil.copy(picture, love_quads / "quad.png")
    empty = Program("LÖVE", ["love", str(love_empty)], base)
    love = Program("LÖVE", ["love", str(love_quads)], base, frames_variable="BENCH_FRAMES", startup=empty)

    # SDL's renderer alone.
    sdl_binary = work / "quads_sdl"
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2", "SDL2_image"], check=True,
                           capture_output=True, text=True).stdout.split()
    subprocess.run(["cc", "-O2", "-o", str(sdl_binary), str(SOURCE / "bench/quads_sdl.c"), *flags, "-lm"], check=True)
    sdl = Program("raw SDL", [str(sdl_binary), str(picture)], base, frames_argument=True)

    # The first present of every program, caught the same way.
    shim = work / "first_present.so"
    subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", str(shim), str(SOURCE / "bench/first_present.c"), "-ldl"],
                   check=True)
    return [engine, love, sdl], {"LD_PRELOAD": str(shim), "BENCH_FIRST_PRESENT": str(work / "first_present.txt")}


def love_game(folder, main):
    """`folder`, made a LÖVE game whose main.lua is `main`, in an 800 x 600 window without vertical sync."""
    folder.mkdir()
    (folder / "conf.lua").write_text(LOVE_CONF)
    (folder / "main.lua").write_text(main)
    return folder


def packed_game(name, scene, build, work, base, files=None):
    """The sample game with `scene` as its first scene (and `files`, archive name: path, added to its
    archive), in a folder of its own, without vertical sync."""
    folder = work / name
    game = folder / "game"
    shutil.copytree(build / "demo", game)
    tree = folder / "ciftree"
    shutil.copytree(SOURCE / "games/demo/ciftree", tree)
    (tree / "s0.lua").write_text(scene)
    for entry, path in (files or {}).items():
        shutil.copy(path, tree / entry)
    subprocess.run([str(build / "tools/bin/cifpack"), str(tree), str(game / "Ciftree/CIFTREE.DAT")], check=True,
                   stdout=subprocess.DEVNULL)
    settings = (game / "game.INI").read_text().replace("VerticalSync=1", "VerticalSync=0")
    (game / "game.INI").write_text(settings)
    home = folder / "home"
    home.mkdir()
    env = dict(base, HOME=str(home), XDG_DATA_HOME=str(home / "data"))
    return Program(name, [str(game / "game")], env, cwd=home, frames_variable="QV_MAX_FRAMES")


def sample_game(name, build, work, scene=None):
    """The sample game of one build, run in the scene it starts in (or in `scene`, the text of a loose
    first scene that comes before the archive's), without vertical sync."""
    folder = work / name
    game = folder / "game"
    shutil.copytree(build / "demo", game)
    if scene is not None:
        (game / "Ciftree" / "s0.lua").write_text(scene)
    settings = (game / "game.INI").read_text().replace("VerticalSync=1", "VerticalSync=0")
    (game / "game.INI").write_text(settings)
    home = folder / "home"
    home.mkdir()
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", HOME=str(home), XDG_DATA_HOME=str(home / "data"))
    return Program(name, [str(game / "game")], env, cwd=home, frames_variable="QV_MAX_FRAMES")


def run_rounds(jobs, rounds):
    """Every job once a round, in a new shuffled order each round: a list of {key: result} per round."""
    results = []
    for round_number in range(rounds):
        order = list(jobs.items())
        random.shuffle(order)
        results.append({key: job() for key, job in order})
        print(f"round {round_number + 1} of {rounds} done", file=sys.stderr)
    return results


def load():
    return "load average " + " / ".join(f"{x:.2f}" for x in os.getloadavg()) + " (1 / 5 / 15 min)"


def compare_builds(new_build, old_build, rounds, scene=None):
    """The per-frame cost of two builds' own sample games, side by side."""
    with bench_session("qv_compare_") as (work, display):
        programs = [sample_game("old", old_build, work, scene), sample_game("new", new_build, work, scene)]
        for program in programs:  # one run each before counting: files in the cache
            program.run(60, display)
        before = load()
        jobs = {(p.name, n): (lambda p=p, n=n: p.run(n, display)) for p in programs for n in (60, 360)}
        results = run_rounds(jobs, rounds)
        after = load()
    figures = {}
    for result in results:
        for name in ("old", "new"):
            cpu60, wall60, _, _ = result[name, 60]
            cpu360, wall360, peak, _ = result[name, 360]
            figures.setdefault((name, "cpu"), []).append((cpu360 - cpu60) / 300 * 1000)
            figures.setdefault((name, "wall"), []).append((wall360 - wall60) / 300 * 1000)
            figures.setdefault((name, "peak"), []).append(peak)
    print(f"| figure | old ({old_build}) | new ({new_build}) | new / old |")
    print("|---|---|---|---|")
    for title, key, unit in (("CPU per frame, all threads", "cpu", "ms"), ("wall per frame", "wall", "ms"),
                             ("peak memory", "peak", "MiB")):
        old, new = figures["old", key], figures["new", key]
        ratios = [n / o for n, o in zip(new, old) if o > 0]
        ratio = f"{statistics.median(ratios):.2f}" if ratios else "-"
        print(f"| {title} | {statistics.median(old):.2f} {unit} | {statistics.median(new):.2f} {unit} | {ratio} |")
        print(f"  {key} per round: old " + " ".join(f"{x:.2f}" for x in old) + "; new " +
              " ".join(f"{x:.2f}" for x in new))
    print(f"\nmedians of {rounds} shuffled rounds; the ratio is the median of the per-round ratios")
    print(f"{before} before the rounds, {after} after")


def start_xvfb():
    for number in range(90, 140):
        if Path(f"/tmp/.X{number}-lock").exists():
            continue
        server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if Path(f"/tmp/.X11-unix/X{number}").exists():
                return server, f":{number}"
            if server.poll() is not None:
                break
            time.sleep(0.1)
        server.kill()
    sys.exit("Xvfb would not start")


@contextlib.contextmanager
def bench_session(prefix, needs_love=False):
    """(work folder, display environment) of one benchmark: a temporary folder whose name starts with
    `prefix` and a display of its own under Xvfb, both gone afterwards; LÖVE is installed first when the
    benchmark runs it."""
    if needs_love:
        ensure_love()
    server, display = start_xvfb()
    try:
        with tempfile.TemporaryDirectory(prefix=prefix) as folder:
            yield Path(folder), {"DISPLAY": display, "SDL_VIDEODRIVER": "x11"}
    finally:
        server.terminate()
        server.wait()


def bench_arguments(doc, rounds, build_help="the engine's build folder"):
    """A parser of the options every comparison takes, --build and --rounds (`rounds` by default), described
    by the first line of the script's `doc`; the caller adds its own options."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--build", default=str(SOURCE / "build"), help=build_help)
    parser.add_argument("--rounds", type=int, default=rounds)
    return parser


def main():
    parser = bench_arguments(__doc__, rounds=7)
    parser.add_argument("--against", help="an older build of the engine: compare the two builds' sample games")
    parser.add_argument("--scene", help="with --against: a script both games run as their first scene")
    args = parser.parse_args()
    if args.against:
        compare_builds(Path(args.build).resolve(), Path(args.against).resolve(), args.rounds,
                       Path(args.scene).read_text() if args.scene else None)
        return
    figures = {}  # (program, figure) -> list per round
    with bench_session("qv_compare_", needs_love=True) as (work, drawn):
        before = load()
        programs, shim = make_programs(Path(args.build).resolve(), work)
        offscreen = dict(shim, SDL_VIDEODRIVER="offscreen")
        for program in programs:  # one run each before counting: files in the cache
            program.run(60, drawn)
        jobs = {(p.name, n): (lambda p=p, n=n: p.startup.run(1, offscreen) if n == 1 else p.run(n, drawn))
                for p in programs for n in (60, 360, 1)}
        for results in run_rounds(jobs, args.rounds):
            for program in programs:
                cpu60, wall60, _, _ = results[program.name, 60]
                cpu360, wall360, peak, _ = results[program.name, 360]
                _, exit_wall, _, first = results[program.name, 1]
                figures.setdefault((program.name, "cpu"), []).append((cpu360 - cpu60) / 300 * 1000)
                figures.setdefault((program.name, "wall"), []).append((wall360 - wall60) / 300 * 1000)
                figures.setdefault((program.name, "start"), []).append(first * 1000)
                figures.setdefault((program.name, "exit"), []).append(exit_wall * 1000)
                figures.setdefault((program.name, "peak"), []).append(peak)

    names = [p.name for p in programs]
    rows = [("CPU per frame, all threads", "cpu", "ms"), ("wall per frame", "wall", "ms"),
            ("start to first frame shown (offscreen)", "start", "ms"),
            ("start to exit, one frame (offscreen)", "exit", "ms"), ("peak memory", "peak", "MiB")]
    print("| figure | " + " | ".join(names) + " | engine / LÖVE |")
    print("|---|" + "---|" * (len(names) + 1))
    for title, key, unit in rows:
        medians = [statistics.median(figures[name, key]) for name in names]
        ratios = [e / l for e, l in zip(figures["engine", key], figures["LÖVE", key]) if l > 0]
        ratio = f"{statistics.median(ratios):.2f}" if ratios else "-"
        print(f"| {title} | " + " | ".join(f"{m:.2f} {unit}" for m in medians) + f" | {ratio} |")
    print(f"\nmedians of {args.rounds} shuffled rounds; the ratio is the median of the per-round ratios")
    print(f"{before} before the rounds, {load()} after")


if __name__ == "__main__":
    main()
