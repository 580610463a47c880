// Which wide kernel this module uses. Built twice: into the module, where the
// processor decides, and with OSTREL_FORCE_PORTABLE into a test module that
// always takes the portable kernel, so the tests can run every path.
#include "effect/ShapingProcessor.h"

namespace ostrel {

WideBlocksFunction selectWideBlocks() {
#if defined(OSTREL_FORCE_PORTABLE)
    return shapeWideBlocksPortable;
#else
    return processorHasAvxAndFma() ? shapeWideBlocksAvx : shapeWideBlocksPortable;
#endif
}

}  // namespace ostrel
