// Which wide kernel this module uses. Built into the module, where the
// processor decides, and into test modules that force one kernel, so the
// tests can run every path: OSTREL_FORCE_PORTABLE always takes the portable
// kernel; OSTREL_FORCE_AVX and OSTREL_FORCE_AVX512 take the AVX or the
// AVX-512 kernel wherever the processor can run it (and the portable kernel
// elsewhere, where the tests skip them), whatever its divider.
#include "effect/ShapingKernels.h"

#if defined(__x86_64__) || defined(_M_X64)
#include "effect/CpuFeatures.h"
#endif

namespace ostrel {

WideBlocksFunction selectWideBlocks() {
#if defined(OSTREL_FORCE_PORTABLE)
    return shapeWideBlocksPortable;
#elif defined(__aarch64__)
    // Every AArch64 processor has NEON.
    return shapeWideBlocksNeon;
#elif defined(__x86_64__) || defined(_M_X64)
    const ProcessorReport processor = readProcessorReport();
#if defined(OSTREL_FORCE_AVX512)
    return hasAvx512(processor) ? shapeWideBlocksAvx512 : shapeWideBlocksPortable;
#elif defined(OSTREL_FORCE_AVX)
    return hasAvxAndFma(processor) ? shapeWideBlocksAvx : shapeWideBlocksPortable;
#else
    // The two divisions per sample are the wide path's whole cost, so the
    // divider decides between the widths. On AMD family 1Ah (Zen 5) a
    // 512-bit division costs what a 256-bit one does and divides twice the
    // lanes: on an EPYC of family 1Ah, 0.72 ns per 512-bit division against
    // 0.73 ns per 256-bit one, and the module took 0.20 to 0.25 ns per
    // stereo frame with the AVX-512 kernel, where the AVX kernel alone took
    // 0.46 to 0.48 ns, at every block size from 32 to 65536 frames
    // (ostrel_bench, docs/performance.md). On Zen 4, which splits a 512-bit operation in
    // two, and on Intel's processors a 512-bit division costs two 256-bit
    // ones (measured on such machines when this kernel was asked for), so
    // 512 bits gain nothing there and would only cost some of them clock
    // speed; they keep the AVX kernel. Both checks come first: the
    // processor must have AVX-512F and VL and the operating system must save the
    // 512-bit and mask registers (XCR0).
    if (hasAvx512(processor) && dividesFullWidth512(processor)) {
        return shapeWideBlocksAvx512;
    }
    return hasAvxAndFma(processor) ? shapeWideBlocksAvx : shapeWideBlocksPortable;
#endif
#else
    return shapeWideBlocksPortable;
#endif
}

}  // namespace ostrel
