/* monitor_record SECONDS OUT.u8 [DEVICE]: records unsigned 8-bit mono at 22050 Hz in 5 ms pieces
 * and prints "bytes_so_far t_ns" (CLOCK_MONOTONIC) after each read. A piece arrives once the
 * sink has rendered it, so t - bytes / rate, at its smallest, dates sample 0. The small pieces
 * also set the sink's latency to about 5 ms, which bounds how early the monitor sees a sample. */
#include <pulse/error.h>
#include <pulse/simple.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long long now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const int rate = 22050, piece = rate / 200;
    pa_sample_spec spec = {PA_SAMPLE_U8, rate, 1};
    pa_buffer_attr attr = {(unsigned)-1, (unsigned)-1, (unsigned)-1, (unsigned)-1, (unsigned)piece};
    int err;
    pa_simple* s = pa_simple_new(NULL, "monitor_record", PA_STREAM_RECORD, argc > 3 ? argv[3] : NULL, "record",
                                 &spec, NULL, &attr, &err);
    if (!s) {
        fprintf(stderr, "%s\n", pa_strerror(err));
        return 1;
    }
    FILE* f = fopen(argv[2], "wb");
    if (!f) return 1;
    unsigned char buf[256];
    long long total = 0, end = now_ns() + (long long)(atof(argv[1]) * 1e9);
    while (now_ns() < end) {
        if (pa_simple_read(s, buf, piece, &err) < 0) {
            fprintf(stderr, "%s\n", pa_strerror(err));
            break;
        }
        long long t = now_ns();
        fwrite(buf, 1, piece, f);
        total += piece;
        printf("%lld %lld\n", total, t);
    }
    fclose(f);
    pa_simple_free(s);
    return 0;
}
