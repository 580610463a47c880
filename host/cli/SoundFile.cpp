/*
 * Wraps a libsndfile handle so that failures become CliError, and settles which format the output
 * gets. chooseOutputFormat weighs the --format text, the output's extension and the input's
 * format, and returns one libsndfile number that combines container type and encoding. Names are
 * looked up in lower case in the tables below, and a combination is returned only after writable()
 * has accepted it for the given channels and rate. That number then goes to openForWriting.
 */
#include "host/cli/SoundFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "host/cli/CliError.h"

namespace ostrel::cli {

namespace {

// Pairs a name from the command line with a libsndfile constant; the tables hold no 0, which
// findNamed keeps for "not found".
struct NamedFormat {
    const char* name;
    int format;
};

// Container types, by the names users give them.
constexpr NamedFormat kTypes[] = {
    {"wav", SF_FORMAT_WAV},   {"wavex", SF_FORMAT_WAVEX}, {"w64", SF_FORMAT_W64},
    {"rf64", SF_FORMAT_RF64}, {"aiff", SF_FORMAT_AIFF},   {"aif", SF_FORMAT_AIFF},
    {"au", SF_FORMAT_AU},     {"caf", SF_FORMAT_CAF},     {"flac", SF_FORMAT_FLAC},
    {"ogg", SF_FORMAT_OGG},   {"oga", SF_FORMAT_OGG},     {"mp3", SF_FORMAT_MPEG},
};

// Output file types by the extension of the output's name, as libsndfile's
// own tools, sox and ffmpeg take them. A .wav file may also hold WAVEX.
struct ExtensionType {
    const char* extension;
    int type;
    // Lets a WAVEX input written to "out.wav" stay WAVEX instead of being turned into plain WAV.
    int alsoType;       // another type a file of this name may hold, or 0
    // Needed where the type alone is too vague: "out.opus" and "out.ogg" are both Ogg files, but
    // only the first demands Opus.
    int usualEncoding;  // the encoding the name implies, or 0
};
constexpr ExtensionType kExtensions[] = {
    {"wav", SF_FORMAT_WAV, SF_FORMAT_WAVEX, 0},
    {"wave", SF_FORMAT_WAV, SF_FORMAT_WAVEX, 0},
    {"flac", SF_FORMAT_FLAC, 0, 0},
    {"ogg", SF_FORMAT_OGG, 0, 0},
    {"oga", SF_FORMAT_OGG, 0, 0},
    {"opus", SF_FORMAT_OGG, 0, SF_FORMAT_OPUS},
    {"aiff", SF_FORMAT_AIFF, 0, 0},
    {"aif", SF_FORMAT_AIFF, 0, 0},
    {"aifc", SF_FORMAT_AIFF, 0, 0},
    {"caf", SF_FORMAT_CAF, 0, 0},
    {"w64", SF_FORMAT_W64, 0, 0},
    {"rf64", SF_FORMAT_RF64, 0, 0},
    {"au", SF_FORMAT_AU, 0, 0},
    {"snd", SF_FORMAT_AU, 0, 0},
    {"mp3", SF_FORMAT_MPEG, 0, SF_FORMAT_MPEG_LAYER_III},
    {"avr", SF_FORMAT_AVR, 0, 0},
    {"htk", SF_FORMAT_HTK, 0, 0},
    {"iff", SF_FORMAT_SVX, 0, 0},
    {"svx", SF_FORMAT_SVX, 0, 0},
    {"mat", SF_FORMAT_MAT5, SF_FORMAT_MAT4, 0},
    {"mpc", SF_FORMAT_MPC2K, 0, 0},
    {"paf", SF_FORMAT_PAF, 0, 0},
    {"pvf", SF_FORMAT_PVF, 0, 0},
    {"sd2", SF_FORMAT_SD2, 0, 0},
    {"sds", SF_FORMAT_SDS, 0, 0},
    {"sf", SF_FORMAT_IRCAM, 0, 0},
    {"voc", SF_FORMAT_VOC, 0, 0},
    {"wve", SF_FORMAT_WVE, 0, 0},
    {"xi", SF_FORMAT_XI, 0, 0},
};

// Sample encodings. 8-bit PCM is signed or unsigned as the container wants.
constexpr NamedFormat kEncodings[] = {
    {"pcm8", SF_FORMAT_PCM_S8},  {"pcm16", SF_FORMAT_PCM_16},       {"pcm24", SF_FORMAT_PCM_24},
    {"pcm32", SF_FORMAT_PCM_32}, {"float", SF_FORMAT_FLOAT},        {"double", SF_FORMAT_DOUBLE},
    {"ulaw", SF_FORMAT_ULAW},    {"alaw", SF_FORMAT_ALAW},          {"vorbis", SF_FORMAT_VORBIS},
    {"opus", SF_FORMAT_OPUS},    {"mp3", SF_FORMAT_MPEG_LAYER_III},
};

// What a bare TYPE takes when the input's encoding does not fit it.
constexpr int kUsualEncodings[] = {SF_FORMAT_PCM_24, SF_FORMAT_PCM_16, SF_FORMAT_FLOAT,
                                   SF_FORMAT_VORBIS, SF_FORMAT_MPEG_LAYER_III};

std::string lowerCase(std::string text) {
    // The lambda takes unsigned char because tolower is undefined for the negative values a plain
    // char can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

int findNamed(const NamedFormat* begin, const NamedFormat* end, const std::string& name) {
    for (const NamedFormat* entry = begin; entry != end; ++entry) {
        if (name == entry->name) {
            return entry->format;
        }
    }
    return 0;
}

const ExtensionType* extensionTypeOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // The extension includes its dot, so "a.WAV" yields ".WAV" and is looked up as "wav". "a"
    // yields nothing and "a." only the dot; both count as having no type.
    if (extension.size() < 2) {
        return nullptr;
    }
    extension = lowerCase(extension.substr(1));
    for (const ExtensionType& entry : kExtensions) {
        if (extension == entry.extension) {
            return &entry;
        }
    }
    return nullptr;
}

// Asks libsndfile whether type, encoding, channel count and rate go together, without opening a
// file.
bool writable(int format, int channels, int sampleRate) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    return sf_format_check(&info) != 0;
}

std::string formatPartName(int part) {
    SF_FORMAT_INFO info{};
    info.format = part;
    // A nonzero result means that libsndfile has no name for this part; the hexadecimal number
    // then stands in, so that messages can still be built.
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || info.name == nullptr) {
        return "format 0x" + [part] {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(part));
            return std::string(hex);
        }();
    }
    return info.name;
}

}  // namespace

SoundFile SoundFile::openForReading(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        throw CliError("cannot read " + path + ": no such file");
    }
    if (std::filesystem::is_directory(path, error)) {
        throw CliError("cannot read " + path + ": it is a folder");
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        // There is no handle after a failed open, so the null argument asks for the library's last
        // open error.
        throw CliError("cannot read " + path + ": " + sf_strerror(nullptr));
    }
    // From here the SoundFile owns the handle and will close it.
    return SoundFile(file, info, path);
}

SoundFile SoundFile::openForWriting(const std::string& path, int format, int channels,
                                    int sampleRate) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        throw CliError("cannot write " + path + ": " + sf_strerror(nullptr));
    }
    // The module may return samples beyond full scale. With clipping on, they stop at the limit
    // when converted to integers instead of wrapping round to the opposite sign.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return SoundFile(file, info, path);
}

SoundFile::~SoundFile() {
    // Null after close() or a move, so a handle is closed once only. A failure to close goes
    // unreported here, which is why a writer calls close() first.
    if (file_ != nullptr) {
        sf_close(file_);
    }
}

// Takes the handle and leaves null behind, so that the moved-from object's destructor does
// nothing.
SoundFile::SoundFile(SoundFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      info_(other.info_),
      path_(std::move(other.path_)) {}

sf_count_t SoundFile::readFrames(float* interleaved, sf_count_t frames) {
    const sf_count_t read = sf_readf_float(file_, interleaved, frames);
    // A short read is normal at the end of the file; only the error state tells it from a failure.
    if (read < frames && sf_error(file_) != SF_ERR_NO_ERROR) {
        throw CliError("cannot read " + path_ + ": " + sf_strerror(file_));
    }
    return read;
}

void SoundFile::writeFrames(const float* interleaved, sf_count_t frames) {
    // Writing has no normal short count: fewer frames than asked means a failure, such as a full
    // disk.
    if (sf_writef_float(file_, interleaved, frames) != frames) {
        throw CliError("cannot write " + path_ + ": " + sf_strerror(file_));
    }
}

void SoundFile::close() {
    // The handle is cleared before sf_close, so that the destructor does not close it again when
    // this throws. The message uses a null handle because the closed one may no longer be used.
    SNDFILE* file = std::exchange(file_, nullptr);
    if (file != nullptr && sf_close(file) != 0) {
        throw CliError("cannot finish " + path_ + ": " + sf_strerror(nullptr));
    }
}

// The masks drop the byte order, so two formats that differ only in that get the same description.
std::string describeFormat(int format) {
    return formatPartName(format & SF_FORMAT_TYPEMASK) + ", " +
           formatPartName(format & SF_FORMAT_SUBMASK);
}

namespace {

// TYPE with the input's encoding where TYPE can hold it, else the encoding
// the name implies, else the type's usual one.
int typeWithEncoding(int type, int impliedEncoding, int inputFormat, int channels, int sampleRate,
                     const std::string& what) {
    // An implied encoding outranks the input's: 16-bit PCM written to "out.opus" becomes Opus. If
    // libsndfile refuses it, the input's encoding is passed over as well and the list of usual
    // ones decides.
    if (impliedEncoding != 0 && writable(type | impliedEncoding, channels, sampleRate)) {
        return type | impliedEncoding;
    }
    const int inputEncoding = inputFormat & SF_FORMAT_SUBMASK;
    // Keeps the input's encoding when it fits: a 16-bit WAV going to FLAC stays 16-bit.
    if (impliedEncoding == 0 && writable(type | inputEncoding, channels, sampleRate)) {
        return type | inputEncoding;
    }
    // The first fit wins, so the order of the list is the preference. A float WAV going to FLAC,
    // which holds no float samples, becomes 24-bit PCM; Ogg takes none of the PCM entries and ends
    // at Vorbis.
    for (int encoding : kUsualEncodings) {
        if (writable(type | encoding, channels, sampleRate)) {
            return type | encoding;
        }
    }
    throw CliError(what + ": libsndfile cannot write " + formatPartName(type) + " at " +
                   std::to_string(sampleRate) + " Hz in stereo");
}

}  // namespace

int chooseOutputFormat(const std::string& option, const std::string& outputPath, int inputFormat,
                       int channels, int sampleRate) {
    // Null for a name without a known extension; such a name neither picks a type nor contradicts
    // --format.
    const ExtensionType* named = extensionTypeOf(outputPath);
    if (option.empty()) {
        const int inputType = inputFormat & SF_FORMAT_TYPEMASK;
        const int inputEncoding = inputFormat & SF_FORMAT_SUBMASK;
        // The name changes the format only where it disagrees with the input. A WAV input and
        // "out.flac" differ in type; Ogg Vorbis and "out.opus" share the type but not the
        // encoding. A WAV input and "out.wav" agree and go on to the copy of the input's format
        // below.
        if (named != nullptr &&
            ((inputType != named->type && inputType != named->alsoType) ||
             (named->usualEncoding != 0 && inputEncoding != named->usualEncoding))) {
            return typeWithEncoding(named->type, named->usualEncoding, inputFormat, channels,
                                    sampleRate, outputPath);
        }
        // The input's own format: type, encoding and byte order.
        if (!writable(inputFormat, channels, sampleRate)) {
            throw CliError("libsndfile cannot write the input's format (" +
                           describeFormat(inputFormat) + ") in stereo; choose one with --format");
        }
        return inputFormat;
    }
    const std::string text = lowerCase(option);
    const size_t colon = text.find(':');
    // Without a colon, find gives npos and substr takes the whole text: "flac" is all type, while
    // "wav:float" splits into "wav" and "float".
    const std::string typeName = text.substr(0, colon);
    const int type = findNamed(std::begin(kTypes), std::end(kTypes), typeName);
    if (type == 0) {
        throw CliError("--format " + option + ": unknown type \"" + typeName + "\"; " +
                       formatChoices());
    }
    int encoding = 0;
    std::string encodingName;
    if (colon != std::string::npos) {
        encodingName = text.substr(colon + 1);
        encoding = findNamed(std::begin(kEncodings), std::end(kEncodings), encodingName);
        if (encoding == 0) {
            throw CliError("--format " + option + ": unknown encoding \"" + encodingName + "\"; " +
                           formatChoices());
        }
    }
    // "--format wavex" passes with "out.wav" through alsoType, while "--format flac" is refused
    // there, since the file would not be what its name says.
    if (named != nullptr && type != named->type && type != named->alsoType) {
        throw CliError("--format " + option + " contradicts the name " +
                       std::filesystem::path(outputPath).filename().string() + ", which says " +
                       formatPartName(named->type) +
                       "; give OUT a name that fits the format, or leave --format out");
    }
    // A bare type is handled with no implied encoding, so the input's own is tried first.
    if (encoding == 0) {
        return typeWithEncoding(type, 0, inputFormat, channels, sampleRate, "--format " + option);
    }
    // The table knows "pcm8" as signed. WAV stores 8-bit samples unsigned, so "wav:pcm8" fails the
    // signed test and switches; AIFF takes signed ones and keeps them.
    if (encoding == SF_FORMAT_PCM_S8 && !writable(type | encoding, channels, sampleRate)) {
        encoding = SF_FORMAT_PCM_U8;
    }
    // An encoding the user spelled out is not replaced by another: "flac:float" ends in an error,
    // not in 24-bit PCM.
    if (!writable(type | encoding, channels, sampleRate)) {
        throw CliError("--format " + option + ": libsndfile cannot write " + typeName + " with " +
                       encodingName + " samples at " + std::to_string(sampleRate) +
                       " Hz in stereo");
    }
    return type | encoding;
}

// Built from the tables that the parser searches, so a new entry appears in the help and in the
// error messages by itself.
std::string formatChoices() {
    std::string text = "TYPE is one of";
    for (const NamedFormat& type : kTypes) {
        text += std::string(" ") + type.name;
    }
    text += "; ENCODING one of";
    for (const NamedFormat& encoding : kEncodings) {
        text += std::string(" ") + encoding.name;
    }
    return text;
}

}  // namespace ostrel::cli
