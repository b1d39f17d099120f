/* Forced into libvorbis's WebAssembly build (build-libs.sh): samples become integers rounding
   ties to even, as Debian's x86-64 build does through SSE2, where the generic path would round
   them up with floor(x + 0.5). */
#include <limits.h>
#include <math.h>

#define VORBIS_FPU_CONTROL
typedef int vorbis_fpu_control;

static inline int vorbis_ftoi(double f) {
    /* Out of range, as SSE2 answers: the "integer indefinite" value. */
    if (!(f > (double)INT_MIN - 1.0 && f < (double)INT_MAX + 1.0)) return INT_MIN;
    return (int)lrint(f);
}

#define vorbis_fpu_setround(fpu) \
    {}
#define vorbis_fpu_restore(fpu) \
    {}
