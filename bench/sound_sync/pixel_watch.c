/* pixel_watch WINDOW X Y SECONDS: prints "t_ns rrggbb" (CLOCK_MONOTONIC) each time that pixel of
 * the window changes, looking about every 0.3 ms. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static long long now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    Display* d = XOpenDisplay(NULL);
    if (!d) return 1;
    Window w = strtoul(argv[1], 0, 0);
    int x = atoi(argv[2]), y = atoi(argv[3]);
    long long end = now_ns() + (long long)(atof(argv[4]) * 1e9);
    /* Pixels are masked to 24 bits before the comparison, so no pixel equals this start value and
       the first successful look prints a line. */
    unsigned long last = 0xFFFFFFFF;
    while (now_ns() < end) {
        long long t0 = now_ns();
        XImage* im = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
        long long t1 = now_ns();
        if (im) {
            unsigned long p = XGetPixel(im, 0, 0) & 0xFFFFFF;
            /* Freed before the comparison, so looks that find no change release their image too. */
            XDestroyImage(im);
            if (p != last) {
                /* The midpoint dates the look: a request at 1000 answered at 1400 prints 1200, at
                   most half the round trip off. */
                printf("%lld %06lx\n", (t0 + t1) / 2, p);
                fflush(stdout);
                last = p;
            }
        }
        usleep(300);
    }
    return 0;
}
