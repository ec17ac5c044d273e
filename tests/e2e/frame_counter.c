// Preloaded into the demo by the end-to-end harness (harness.py builds it), for the tests and
// for the soak and memcheck runs: counts the buffer swaps, that is the frames, and every
// FRAME_COUNTER_EVERY frames (default 1) writes "frames: N heap: B" to standard error, B being
// the bytes the program holds from malloc (all arenas, mmapped blocks included).
//
// With FRAME_COUNTER_STILL_CLOCK set (to anything), the program's clock stands still: SDL's
// performance counter gives its first value every time. No time passes between two frames,
// so nothing moves by itself (the objects stay at their start angles) and every frame is the
// one the input makes, as in the browser test's page, whose clock the test stops alike.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <malloc.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static unsigned long frames;

void SDL_GL_SwapWindow(void* window) {
    static void (*real)(void*);
    static unsigned long every;
    if (!real) {
        real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
        const char* setting = getenv("FRAME_COUNTER_EVERY");
        every = setting ? strtoul(setting, NULL, 10) : 1;
        if (every == 0) every = 1;
    }
    real(window);
    if (++frames % every == 0) {
        struct mallinfo2 heap = mallinfo2();
        fprintf(stderr, "frames: %lu heap: %zu\n", frames, heap.uordblks + heap.hblkhd);
    }
}

uint64_t SDL_GetPerformanceCounter(void) {
    static uint64_t (*real)(void);
    static int still = -1;
    static uint64_t first;
    if (!real) real = (uint64_t (*)(void))dlsym(RTLD_NEXT, "SDL_GetPerformanceCounter");
    if (still < 0) {
        still = getenv("FRAME_COUNTER_STILL_CLOCK") != NULL;
        first = real();
    }
    return still ? first : real();
}
