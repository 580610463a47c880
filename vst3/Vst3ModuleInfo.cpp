// Writes the bundle's Contents/Resources/moduleinfo.json from the effect's
// identity and the factory's class table, the same facts the factory hands
// out. Built for the build machine and run by the build (cross builds
// included):
//
//   ostrel_vst3_moduleinfo FILE
#include <cstdio>
#include <string>

#include "effect/EffectIdentity.h"
#include "vst3api/Vst3Types.h"

namespace {

using namespace ostrel;

// A class ID's text form: its 16 bytes as 32 upper-case hex digits.
std::string classIdText(const ClassId& id) {
    std::string text;
    // Two hex digits and the terminator snprintf adds. The width in %02X keeps a leading zero, so
    // byte 0x0A gives "0A" and the text's length stays fixed.
    char digits[3];
    for (uint8_t byte : id.bytes) {
        std::snprintf(digits, sizeof(digits), "%02X", byte);
        text += digits;
    }
    return text;
}

// The sub-categories, "Fx|Distortion", as a JSON list.
std::string subCategories(const char* categories) {
    std::string list;
    std::string current;
    // The loop has no condition of its own because the terminator must first close the last piece,
    // as a '|' would, and only then end the loop. "Fx|Distortion" stores "Fx" at the bar and
    // "Distortion" at the terminator.
    for (const char* c = categories;; ++c) {
        if (*c == '|' || *c == '\0') {
            // Empty pieces are dropped, so "" gives the list [] and a doubled bar adds no empty
            // entry.
            if (!current.empty()) {
                list += (list.empty() ? "\n        \"" : ",\n        \"") + current + "\"";
            }
            current.clear();
            if (*c == '\0') {
                break;
            }
        } else {
            current += *c;
        }
    }
    return list.empty() ? "[]" : "[" + list + "\n      ]";
}

// The texts go between the quotes as they are, so a name, vendor or category must hold no quote,
// backslash or control character, or the JSON breaks.
std::string classEntry(const ClassId& id, const char* category, const char* name,
                       const char* categories, uint32_t flags) {
    // Starting from a std::string makes each + a string concatenation; two bare literals cannot be
    // added.
    return std::string("    {\n") + "      \"CID\": \"" + classIdText(id) + "\",\n" +
           "      \"Category\": \"" + category + "\",\n" + "      \"Name\": \"" + name + "\",\n" +
           "      \"Vendor\": \"" + kIdentity.vendor + "\",\n" + "      \"Version\": \"" +
           kIdentity.versionText + "\",\n" + "      \"SDKVersion\": \"" + vst3::kSdkVersionString +
           "\",\n" + "      \"Sub Categories\": " + subCategories(categories) + ",\n" +
           "      \"Class Flags\": " + std::to_string(flags) + ",\n" +
           "      \"Cardinality\": 2147483647\n    }";
}

}  // namespace

// Exit codes tell the build what happened: 2 for a wrong call, 1 for a file that could not be
// opened or fully written, 0 for success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    // The whole text is built before the file is opened. The controller's empty category string
    // becomes an empty list.
    const std::string text =
        std::string("{\n") + "  \"Name\": \"" + kIdentity.moduleName + "\",\n" +
        "  \"Version\": \"" + kIdentity.versionText + "\",\n" + "  \"Factory Info\": {\n" +
        "    \"Vendor\": \"" + kIdentity.vendor + "\",\n" + "    \"URL\": \"" + kIdentity.url +
        "\",\n" + "    \"E-Mail\": \"\",\n" + "    \"Flags\": {\n" + "      \"Unicode\": true,\n" +
        "      \"Classes Discardable\": false,\n" + "      \"Component Non Discardable\": false\n" +
        "    }\n" + "  },\n" + "  \"Classes\": [\n" +
        classEntry(kIdentity.vst3ProcessorClassId, vst3::kAudioEffectClass, kIdentity.name,
                   kIdentity.vst3SubCategories, vst3::kDistributable) +
        ",\n" +
        classEntry(kIdentity.vst3ControllerClassId, vst3::kComponentControllerClass,
                   kIdentity.vst3ControllerName, "", 0u) +
        "\n  ]\n}\n";
    // Binary mode keeps each line end a single \n on a Windows build machine too.
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first so that the file is closed even after a short write. It also flushes what
    // stdio still buffers, so a full disk may show up only here.
    return std::fclose(file) == 0 && written ? 0 : 1;
}
