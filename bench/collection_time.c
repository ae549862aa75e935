/* Loaded with LD_PRELOAD into the game: the thread CPU time spent in full
 * script collections (lua_gc with LUA_GCCOLLECT) and how many there were,
 * and the main thread's CPU time, written as "COLLECTIONS SECONDS MAIN" to the
 * file named by BENCH_COLLECTIONS when the process exits (from the main
 * thread). Without the variable nothing is written. Built and
 * used by compare_collection.py:
 *     cc -shared -fPIC -O2 -o collection_time.so collection_time.c -ldl */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct lua_State lua_State;
enum { kCollect = 2 }; /* LUA_GCCOLLECT */

static long long collections;
static double seconds;

static double ThreadSeconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

int lua_gc(lua_State* L, int what, int data) {
  static int (*real)(lua_State*, int, int);
  if (!real) real = (int (*)(lua_State*, int, int))dlsym(RTLD_NEXT, "lua_gc");
  if (what != kCollect) return real(L, what, data);
  const double start = ThreadSeconds();
  const int result = real(L, what, data);
  seconds += ThreadSeconds() - start;
  ++collections;
  return result;
}

__attribute__((destructor)) static void Write(void) {
  const char* path = getenv("BENCH_COLLECTIONS");
  if (!path || !*path) return;
  FILE* file = fopen(path, "w");
  if (!file) return;
  fprintf(file, "%lld %.9f %.9f\n", collections, seconds, ThreadSeconds());
  fclose(file);
}
