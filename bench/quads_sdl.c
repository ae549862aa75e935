/* The quads workload drawn with SDL's renderer alone: 500 turned,
 * half-transparent 64 x 64 quads of one picture at 800 x 600, as one
 * SDL_RenderGeometry call a frame. `quads_sdl PICTURE FRAMES` quits after
 * FRAMES frames have been presented. Built and run by compare_frames.py. */
#include <SDL.h>
#include <SDL_image.h>
#include <math.h>
#include <stdlib.h>

#define QUADS 500
#define SIDE 64

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const long frames = strtol(argv[2], NULL, 10);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("quads", 0, 0, 800, 600, SDL_WINDOW_OPENGL);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : NULL;
  SDL_Surface* picture = renderer ? IMG_Load(argv[1]) : NULL;
  SDL_Texture* texture = picture ? SDL_CreateTextureFromSurface(renderer, picture) : NULL;
  if (!texture) return 1;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);

  static SDL_Vertex vertices[QUADS * 4];
  static int indices[QUADS * 6];
  for (int i = 0; i < QUADS; ++i) {
    /* The same places and angles as the other two programs. */
    const float cx = (float)((i * 97) % 736 + 32), cy = (float)((i * 61) % 536 + 32);
    const float angle = (float)(i % 360) * 3.14159265f / 180.0f;
    const float c = cosf(angle), s = sinf(angle);
    const float corner[4][2] = {{-32, -32}, {32, -32}, {32, 32}, {-32, 32}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
      SDL_Vertex* v = &vertices[i * 4 + k];
      v->position.x = cx + corner[k][0] * c - corner[k][1] * s;
      v->position.y = cy + corner[k][0] * s + corner[k][1] * c;
      v->color = (SDL_Color){255, 255, 255, 128};
      v->tex_coord.x = uv[k][0];
      v->tex_coord.y = uv[k][1];
    }
    const int fan[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; ++k) indices[i * 6 + k] = i * 4 + fan[k];
  }

  for (long frame = 0; frame < frames; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) frame = frames;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderGeometry(renderer, texture, vertices, QUADS * 4, indices, QUADS * 6);
    SDL_RenderPresent(renderer);
  }
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(picture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
