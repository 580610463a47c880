// Which wide kernel this module uses. Built twice: into the module, where the
// processor decides, and with OSTREL_FORCE_PORTABLE into a test module that
// always takes the portable kernel, so the tests can run every path.
#include "effect/ShapingKernels.h"

namespace ostrel {

WideBlocksFunction selectWideBlocks() {
#if defined(OSTREL_FORCE_PORTABLE)
    return shapeWideBlocksPortable;
#elif defined(__aarch64__)
    // Every AArch64 processor has NEON.
    return shapeWideBlocksNeon;
#elif defined(__x86_64__) || defined(_M_X64)
    return processorHasAvxAndFma() ? shapeWideBlocksAvx : shapeWideBlocksPortable;
#else
    return shapeWideBlocksPortable;
#endif
}

}  // namespace ostrel
