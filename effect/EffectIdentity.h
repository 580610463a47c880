// Who the effect is, for every format at once. The IDs are stable from their
// first release on: hosts store them in sessions and preset files, and a
// changed ID is a different plug-in to them.
#pragma once

#include <cstdint>

namespace ostrel {

constexpr int32_t fourCharacterCode(char a, char b, char c, char d) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

// A 16-byte class ID, its bytes in the order of its text form.
struct ClassId {
    uint8_t bytes[16];
};

struct EffectIdentity {
    // The name of the VST 3 bundle and the CLAP file, "Ostrel.vst3".
    const char* moduleName;
    const char* name;
    const char* vendor;
    const char* product;
    // The release, as major.minor.patch, and the number VST 2 hosts get.
    const char* versionText;
    int32_t vendorVersion;
    const char* url;
    // One sentence for hosts that show one (CLAP's description, LV2's
    // comment).
    const char* description;
    int32_t vst2UniqueId;
    const char* lv2Uri;
    const char* clapId;
    ClassId vst3ProcessorClassId;
    ClassId vst3ControllerClassId;
    // What VST 3 hosts file the effect under, and its controller's name.
    const char* vst3SubCategories;
    const char* vst3ControllerName;
};

constexpr EffectIdentity kIdentity = {
    "Ostrel",
    "Ostrel (Optimized)",
    "Tarnwick",
    "Ostrel (Optimized)",
    "1.0.0",
    1,
    "",
    "Stereo saturating distortion: two soft curves, crossfaded, blended with the dry magnitude, "
    "limited to full scale.",
    fourCharacterCode('Q', 'O', 'X', 'T'),
    "urn:tarnwick:ostrel",
    "net.tarnwick.ostrel",
    // Generated once, at random; never to be changed. In the order of their
    // text forms, ec6d6134-92c5-40e2-984a-dacd32c3c597 and
    // e7f72455-8d5f-426e-a74f-104a06f2ef90; a format whose ID bytes go in
    // another order on some platform reorders them itself.
    {{0xEC, 0x6D, 0x61, 0x34, 0x92, 0xC5, 0x40, 0xE2, 0x98, 0x4A, 0xDA, 0xCD, 0x32, 0xC3, 0xC5,
      0x97}},
    {{0xE7, 0xF7, 0x24, 0x55, 0x8D, 0x5F, 0x42, 0x6E, 0xA7, 0x4F, 0x10, 0x4A, 0x06, 0xF2, 0xEF,
      0x90}},
    "Fx|Distortion",
    "Ostrel Controller",
};

}  // namespace ostrel
