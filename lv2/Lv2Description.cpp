// Writes the bundle's Turtle files from the effect's own tables: the
// manifest, the plug-in's description (identity, ports, ranges, defaults)
// and the factory programs as presets. Built for the build machine and run
// by the build (cross builds included), so the bundle can never say other
// than the table:
//
//   ostrel_lv2_description FOLDER BINARY
//
// writes FOLDER/manifest.ttl (naming BINARY, this platform's module),
// FOLDER/ostrel.ttl and FOLDER/presets.ttl.
#include <cctype>
#include <cstdio>
#include <string>

#include "effect/EffectIdentity.h"
#include "effect/FactoryPrograms.h"
#include "effect/ParameterTable.h"
#include "lv2/Lv2Ports.h"

namespace {

using namespace ostrel;
using namespace ostrel::lv2;

// A float as Turtle reads it back to the same float: nine significant
// digits, always with a point, so it is a decimal and not an integer.
std::string decimal(float value) {
    char text[32];
    // Nine digits are enough to tell any two floats apart: 0.1f becomes 0.100000001. The program
    // never calls setlocale, so the separator is a point and not a comma.
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    std::string result = text;
    // A whole number prints bare, so 1 becomes 1.0. Text with an exponent is left as it is,
    // because 1e+10 with .0 after it would no longer be a number.
    if (result.find_first_of(".e") == std::string::npos) {
        result += ".0";
    }
    return result;
}

// The manifest and the presets file both name a preset through this function, which is what ties
// their entries together. A program called Max ends in :preset:max. Names that differ only in case
// would share one URI, and a name goes in unescaped, so it may hold only characters a URI allows.
std::string presetUri(const FactoryProgram& program) {
    std::string uri = std::string(kIdentity.lv2Uri) + ":preset:";
    for (const char* c = program.name; *c != '\0'; ++c) {
        // The cast matters because tolower is undefined for a negative char other than EOF.
        uri += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return uri;
}

// The writers pick these by position (0 doap, 1 foaf, 2 lv2, 3 pset, 4 rdfs), so a new prefix goes
// at the end; reordering would leave a file using a prefix it does not declare.
const char* const kPrefixes[] = {
    "@prefix doap: <http://usefulinc.com/ns/doap#> .",
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .",
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .",
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .",
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .",
};

struct AudioPort {
    uint32_t index;
    const char* symbol;
    const char* name;
    bool input;
};
// The indices come from the enum that Lv2Effect::connectPort switches on, so the declared ports
// and the buffers they reach cannot drift apart.
constexpr AudioPort kAudioPorts[] = {
    {kLv2Input0, "in_left", "Left in", true},
    {kLv2Input1, "in_right", "Right in", true},
    {kLv2Output0, "out_left", "Left out", false},
    {kLv2Output1, "out_right", "Right out", false},
};

// The binary name is written as a relative reference, which a host resolves against the manifest's
// own folder. Presets are listed here by URI and type only, with rdfs:seeAlso pointing to the file
// that holds their values, so a host can find them without reading that file first.
std::string manifest(const char* binary) {
    std::string out =
        "# What a host reads first: the plug-in, its binary and its presets.\n"
        "# Written by the build from the effect's tables; each platform's bundle\n"
        "# has its own manifest, naming that platform's binary.\n";
    out += std::string(kPrefixes[2]) + "\n" + kPrefixes[3] + "\n" + kPrefixes[4] + "\n\n";
    out += "<" + std::string(kIdentity.lv2Uri) + ">\n    a lv2:Plugin ;\n    lv2:binary <" +
           binary + "> ;\n    rdfs:seeAlso <ostrel.ttl> .\n";
    for (const FactoryProgram& program : kFactoryPrograms) {
        out += "\n<" + presetUri(program) + ">\n    a pset:Preset ;\n    lv2:appliesTo <" +
               kIdentity.lv2Uri + "> ;\n    rdfs:seeAlso <presets.ttl> .\n";
    }
    return out;
}

std::string description() {
    std::string out =
        "# The plug-in as hosts see it, written by the build from the effect's\n"
        "# tables. The controls carry the parameters' normalised values in\n"
        "# parameter order (held to 0 to 1 by the effect), so a value means the\n"
        "# same in every format; their defaults are the values of the first\n"
        "# factory program.\n";
    out += std::string(kPrefixes[0]) + "\n" + kPrefixes[1] + "\n" + kPrefixes[2] + "\n" +
           kPrefixes[4] + "\n\n";
    out += "<" + std::string(kIdentity.lv2Uri) + ">\n";
    out += "    a lv2:Plugin, lv2:DistortionPlugin, doap:Project ;\n";
    out += "    doap:name \"" + std::string(kIdentity.name) + "\" ;\n";
    out += "    doap:license <https://spdx.org/licenses/MIT> ;\n";
    out += "    doap:maintainer [\n        foaf:name \"" + std::string(kIdentity.vendor) +
           "\"\n    ] ;\n";
    // The identity texts are put between quotes without escaping, so they must contain no double
    // quote, backslash or line break.
    out += "    rdfs:comment \"" + std::string(kIdentity.description) + "\" ;\n";
    out += "    lv2:minorVersion 0 ;\n    lv2:microVersion 0 ;\n";
    out += "    lv2:optionalFeature lv2:hardRTCapable ;\n";
    out += "    lv2:port";
    // Opens the port list the first time; from then on the separator closes the previous port and
    // opens the next. The last port is closed after both loops.
    const char* separator = " [\n";
    for (const AudioPort& port : kAudioPorts) {
        out += separator;
        out += std::string("        a lv2:AudioPort, ") +
               (port.input ? "lv2:InputPort" : "lv2:OutputPort") + " ;\n";
        out += "        lv2:index " + std::to_string(port.index) + " ;\n";
        out += "        lv2:symbol \"" + std::string(port.symbol) + "\" ;\n";
        out += "        lv2:name \"" + std::string(port.name) + "\"\n";
        separator = "    ], [\n";
    }
    // The separator is not reset here: the audio ports have already turned it into the closing
    // form, so the controls continue the same list.
    for (int32_t parameter = 0; parameter < kParameterCount; ++parameter) {
        const ParameterDescription& p = kParameterTable[parameter];
        out += separator;
        out += "        a lv2:ControlPort, lv2:InputPort ;\n";
        // The same offset that connectPort subtracts: parameter 0 is port 4, parameter 1 is port
        // 5.
        out += "        lv2:index " +
               std::to_string(kLv2FirstControl + static_cast<uint32_t>(parameter)) + " ;\n";
        out += "        lv2:symbol \"" + std::string(p.symbol) + "\" ;\n";
        out += "        lv2:name \"" + std::string(p.name) + "\" ;\n";
        out += "        lv2:default " + decimal(p.defaultValue) + " ;\n";
        out += "        lv2:minimum " + decimal(p.minimum) + " ;\n";
        out += "        lv2:maximum " + decimal(p.maximum) + "\n";
    }
    out += "    ] .\n";
    return out;
}

// A preset refers to its ports by symbol, not index. The symbols come from the same table as those
// in description(), so renaming one there changes both files together.
std::string presets() {
    std::string out =
        "# The factory programs, with their names and the six control values in\n"
        "# parameter order, written by the build from the effect's table; each\n"
        "# value reads back as the very float of the table.\n";
    out += std::string(kPrefixes[2]) + "\n" + kPrefixes[3] + "\n" + kPrefixes[4] + "\n";
    for (const FactoryProgram& program : kFactoryPrograms) {
        out += "\n<" + presetUri(program) + ">\n    a pset:Preset ;\n    lv2:appliesTo <" +
               kIdentity.lv2Uri + "> ;\n    rdfs:label \"" + program.name + "\" ;\n    lv2:port";
        // Starts afresh for each program, since each preset has a port list of its own.
        const char* separator = " [\n";
        for (int32_t parameter = 0; parameter < kParameterCount; ++parameter) {
            out += separator;
            out += "        lv2:symbol \"" + std::string(kParameterTable[parameter].symbol) +
                   "\" ;\n        pset:value " + decimal(program.values[parameter]) + "\n";
            separator = "    ], [\n";
        }
        out += "    ] .\n";
    }
    return out;
}

// Replaces whatever the file held. Binary mode keeps the line ends as they are in the text on
// every build machine.
bool write(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The close comes first in the condition so that it happens even after a short write. Its
    // result counts because buffered bytes may reach the disk only then, and a full disk may show
    // up only here.
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER BINARY\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // Stops at the first file that fails and leaves those already written in place; the exit code
    // of 1 tells the build. The folder must already exist, as fopen does not create it.
    return write(folder + "/manifest.ttl", manifest(argv[2])) &&
                   write(folder + "/ostrel.ttl", description()) &&
                   write(folder + "/presets.ttl", presets())
               ? 0
               : 1;
}
