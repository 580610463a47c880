// The module's own choice of wide kernel (effect/WidePathSelection.cpp,
// compiled here under another name), asked once per fuzzer process rather
// than at every instance: the fuzzers make instances for every input, and
// the processor's answer, which costs a trip to the hypervisor on a virtual
// machine, is the same each time.
#define selectWideBlocks selectWideBlocksOfProcessor
#include "effect/WidePathSelection.cpp"
#undef selectWideBlocks

namespace ostrel {

WideBlocksFunction selectWideBlocks() {
    static const WideBlocksFunction chosen = selectWideBlocksOfProcessor();
    return chosen;
}

}  // namespace ostrel
