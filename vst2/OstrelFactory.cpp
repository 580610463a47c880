// The factory the frame's entry calls: this module's effect is Ostrel.
#include <new>

#include "frame/Entry.h"
#include "vst2/Ostrel.h"

namespace ostrel::frame {

AudioEffect* createEffect(audioMasterCallback audioMaster) {
    // The object holds its bank, so this is the only allocation. When it
    // fails, nothing has been constructed and nothing is left behind. The
    // tag is a temporary rather than std::nothrow, whose definition lives
    // in a C++ runtime the module does not carry.
    return new (std::nothrow_t{}) ostrel::vst2::Ostrel(audioMaster);
}

}  // namespace ostrel::frame
