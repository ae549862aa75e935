#!/usr/bin/env python3
"""The script collections' time per frame of two builds of the engine.

Each build runs its own sample game with a first scene of N overlays (the
turned quads of compare_frames.py), quiet or with a script hook that runs
every frame, to 60 and to 360 frames under Xvfb. A preloaded shim
(collection_time.c) adds up the thread CPU time of every full collection
(lua_gc with LUA_GCCOLLECT) and counts them; the difference of the two runs
divided by 300 is a frame's. The table gives medians of shuffled rounds,
per frame and per 1,000 live overlays (the slope between 0 and N).

    bench/compare_collection.py --build build --against ../old/build [--rounds 3] [--overlays 2000]

With --sample each build runs its own sample game instead, in the scene it
starts in (or in --scene, a loose first scene), and the table gives the
collections' time beside the main thread's CPU time per frame: their share.

    bench/compare_collection.py --build build --against ../old/build --sample [--scene s0.lua]
"""

import os
import statistics
import subprocess
from pathlib import Path

from compare_frames import (SOURCE, QUADS_SCENE, bench_arguments, bench_session, load, packed_game, quad_pixel,
                            run_rounds, sample_game, write_png)

# A hook that runs every frame: the scene's state changes in every frame.
BUSY = '\nlocal frames = 0\nAR:Override{ Run = function(self) frames = frames + 1 end }\n'


def scene(overlays, busy):
    text = QUADS_SCENE.replace("for i = 0, 499 do", f"for i = 0, {overlays - 1} do")
    assert overlays == 500 or text != QUADS_SCENE
    return text + (BUSY if busy else "")


def main():
    parser = bench_arguments(__doc__, rounds=3, build_help="the new build folder")
    parser.add_argument("--against", required=True, help="the old build folder")
    parser.add_argument("--overlays", type=int, default=2000)
    parser.add_argument("--sample", action="store_true", help="the builds' own sample games")
    parser.add_argument("--scene", help="with --sample: a script both games run as their first scene")
    args = parser.parse_args()
    counts = (1, args.overlays)  # the Summary's scene alone has no overlay; one keeps the picture loaded
    with bench_session("qv_collection_") as (work, drawn):
        picture = work / "quad.png"
        write_png(picture, 64, 64, quad_pixel)
        shim = work / "collection_time.so"
        subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", str(shim),
                        str(SOURCE / "bench/collection_time.c"), "-ldl"], check=True)
        result_file = work / "collections.txt"
        base = dict(os.environ, SDL_AUDIODRIVER="dummy", LD_PRELOAD=str(shim),
                    BENCH_COLLECTIONS=str(result_file))
        programs = {}
        for label, build in (("old", args.against), ("new", args.build)):
            if args.sample:
                program = sample_game(label, Path(build).resolve(), work,
                                      Path(args.scene).read_text() if args.scene else None)
                program.env.update(LD_PRELOAD=str(shim), BENCH_COLLECTIONS=str(result_file))
                programs[label] = program
                continue
            for n in counts:
                for busy in (False, True):
                    name = f"{label} {n} {'busy' if busy else 'quiet'}"
                    programs[label, n, busy] = packed_game(name, scene(n, busy), Path(build).resolve(), work,
                                                           base, {"Quad.png": picture})

        def measure(program, frames):
            program.run(frames, drawn)
            collections, seconds, main_thread = result_file.read_text().split()
            return int(collections), float(seconds), float(main_thread)

        for program in programs.values():
            measure(program, 60)
        before = load()
        jobs = {(key, f): (lambda p=p, f=f: measure(p, f)) for key, p in programs.items() for f in (60, 360)}
        results = run_rounds(jobs, args.rounds)
        after = load()

    if args.sample:
        print("| build | collections per frame | ms per frame in them (spread) | main thread ms per frame | share |")
        print("|---|---|---|---|---|")
        for label in ("old", "new"):
            times = [(r[label, 360][1] - r[label, 60][1]) / 300 * 1000 for r in results]
            main = [(r[label, 360][2] - r[label, 60][2]) / 300 * 1000 for r in results]
            number = [(r[label, 360][0] - r[label, 60][0]) / 300 for r in results]
            shares = [t / m for t, m in zip(times, main) if m > 0]
            print(f"| {label} | {statistics.median(number):.2f} | {statistics.median(times):.3f} "
                  f"({min(times):.3f}-{max(times):.3f}) | {statistics.median(main):.2f} | "
                  f"{statistics.median(shares) * 100:.1f}% |")
        print(f"\nmedians of {args.rounds} shuffled rounds; {before} before the rounds, {after} after")
        return

    def per_frame(key):
        times = [(r[key, 360][1] - r[key, 60][1]) / 300 * 1000 for r in results]
        number = [(r[key, 360][0] - r[key, 60][0]) / 300 for r in results]
        return times, number

    print(f"| build, scene | collections per frame | ms per frame in them (spread) | ms per 1,000 overlays |")
    print("|---|---|---|---|")
    for label in ("old", "new"):
        for busy in (False, True):
            low, _ = per_frame((label, counts[0], busy))
            high, number = per_frame((label, counts[1], busy))
            slope = [(h - l) / (counts[1] - counts[0]) * 1000 for h, l in zip(high, low)]
            print(f"| {label}, {counts[1]} overlays, {'hook every frame' if busy else 'quiet'} | "
                  f"{statistics.median(number):.2f} | {statistics.median(high):.3f} ({min(high):.3f}-{max(high):.3f}) | "
                  f"{statistics.median(slope):.3f} |")
    print(f"\nmedians of {args.rounds} shuffled rounds; {before} before the rounds, {after} after")


if __name__ == "__main__":
    main()
