// An LV2 plug-in binary loaded into this process and its lv2_descriptor,
// for a host that reads no Turtle (the plug-in's own tests). A host that
// reads the bundle's description loads through lilv instead (Lv2Plugin.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// As <lv2/core/lv2.h> declares it; this header needs no more of it.
struct LV2_Descriptor;

namespace ostrel::host {

class Lv2Library {
public:
    // Null, with a reason, when the file cannot be loaded or exports no
    // lv2_descriptor.
    static std::unique_ptr<Lv2Library> open(const std::string& path, std::string& error);

    ~Lv2Library();
    Lv2Library(const Lv2Library&) = delete;
    Lv2Library& operator=(const Lv2Library&) = delete;

    // The descriptor at index, or null past the last.
    const LV2_Descriptor* descriptor(uint32_t index) const { return entry_(index); }

private:
    using Entry = const LV2_Descriptor* (*)(uint32_t);
    Lv2Library(void* library, Entry entry) : library_(library), entry_(entry) {}

    void* library_;
    Entry entry_;
};

}  // namespace ostrel::host
