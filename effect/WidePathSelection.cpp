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
    // 512-bit division costs about what a 256-bit one does and divides twice
    // the lanes: measured OSTREL_MEASURED_REASON. On Zen 4 and on Intel's
    // processors a 512-bit division costs two 256-bit ones, so 512 bits gain
    // nothing there and would only lower the clock on some; they keep the
    // AVX kernel.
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
