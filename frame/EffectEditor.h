// The editor an effect may attach. This module attaches none; the interface
// is here so that the editor opcodes and the destructor have something to
// consult, and every answer of an attached editor defaults to "not handled".
#pragma once

#include <cstdint>

namespace ostrel::frame {

class EffectEditor {
public:
    virtual ~EffectEditor() = default;
    virtual bool getRect(void** rect) {
        (void)rect;
        return false;
    }
    virtual bool open(void* window) {
        (void)window;
        return false;
    }
    virtual void close() {}
    virtual void idle() {}
    virtual bool onKeyDown(int32_t character, int32_t virtualKey, float modifiers) {
        (void)character, (void)virtualKey, (void)modifiers;
        return false;
    }
    virtual bool onKeyUp(int32_t character, int32_t virtualKey, float modifiers) {
        (void)character, (void)virtualKey, (void)modifiers;
        return false;
    }
    virtual bool setKnobMode(int32_t mode) {
        (void)mode;
        return false;
    }
};

}  // namespace ostrel::frame
