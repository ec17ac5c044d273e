// The frame counter for a program that reaches glXSwapBuffers through dlsym or
// glXGetProcAddress(ARB) rather than by linking to it, as Wine's OpenGL does: preloaded, it
// hands out a counting glXSwapBuffers in place of the real one and, like frame_counter.c,
// writes "frames: N heap: 0" to standard error after every swap (the heap is not measured
// here). Not for the SDL build, whose swaps frame_counter.c counts already.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

typedef void (*SwapBuffersFunction)(void* display, unsigned long drawable);
typedef void* (*GetProcAddressFunction)(const unsigned char* name);
typedef void* (*DlsymFunction)(void* handle, const char* name);

static SwapBuffersFunction realSwapBuffers;
static GetProcAddressFunction realGetProcAddress;
static unsigned long frames;

static void CountedSwapBuffers(void* display, unsigned long drawable) {
    realSwapBuffers(display, drawable);
    fprintf(stderr, "frames: %lu heap: 0\n", ++frames);
}

// glibc's own dlsym, found by version, since this file takes the name.
static DlsymFunction RealDlsym(void) {
    static DlsymFunction real;
    if (!real) real = (DlsymFunction)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
    if (!real) real = (DlsymFunction)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
    return real;
}

// The counting function for glXSwapBuffers, the real one for every other name.
static void* Substitute(const char* name, void* found) {
    if (!found || !name) return found;
    if (strcmp(name, "glXSwapBuffers") == 0) {
        realSwapBuffers = (SwapBuffersFunction)found;
        return (void*)CountedSwapBuffers;
    }
    return found;
}

static void* CountedGetProcAddress(const unsigned char* name) {
    return Substitute((const char*)name, realGetProcAddress(name));
}

void* dlsym(void* handle, const char* name) {
    // A lookup with RTLD_NEXT now starts after this file rather than after its caller; Wine
    // makes none that this changes.
    void* found = RealDlsym()(handle, name);
    if (found && name &&
        (strcmp(name, "glXGetProcAddressARB") == 0 || strcmp(name, "glXGetProcAddress") == 0)) {
        realGetProcAddress = (GetProcAddressFunction)found;
        return (void*)CountedGetProcAddress;
    }
    return Substitute(name, found);
}
