/* Loaded with LD_PRELOAD into a benchmarked program: the monotonic time at
 * which its first present returned (the first frame shown), written as
 * "SECONDS.NANOSECONDS" to the file named by BENCH_FIRST_PRESENT. Programs
 * present either through SDL's renderer or by swapping their OpenGL window
 * themselves; both calls are caught, and only the first present counts (a
 * renderer's present may swap inside). Without the variable nothing is
 * written. Built and used by compare_frames.py:
 *     cc -shared -fPIC -O2 -o first_present.so first_present.c -ldl */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Window SDL_Window;

static atomic_flag noted = ATOMIC_FLAG_INIT;

static void NoteFirst(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (atomic_flag_test_and_set(&noted)) return;
  const char* path = getenv("BENCH_FIRST_PRESENT");
  if (!path || !*path) return;
  FILE* file = fopen(path, "w");
  if (!file) return;
  fprintf(file, "%lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
  fclose(file);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*real)(SDL_Renderer*);
  if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  if (real) real(renderer);
  NoteFirst();
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  static void (*real)(SDL_Window*);
  if (!real) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (real) real(window);
  NoteFirst();
}
