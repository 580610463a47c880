#include "host/cli/SoundFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "host/cli/CliError.h"

namespace cli {

namespace {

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
        throw CliError("cannot read " + path + ": " + sf_strerror(nullptr));
    }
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
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return SoundFile(file, info, path);
}

SoundFile::~SoundFile() {
    if (file_ != nullptr) {
        sf_close(file_);
    }
}

SoundFile::SoundFile(SoundFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      info_(other.info_),
      path_(std::move(other.path_)) {}

sf_count_t SoundFile::readFrames(float* interleaved, sf_count_t frames) {
    const sf_count_t read = sf_readf_float(file_, interleaved, frames);
    if (read < frames && sf_error(file_) != SF_ERR_NO_ERROR) {
        throw CliError("cannot read " + path_ + ": " + sf_strerror(file_));
    }
    return read;
}

void SoundFile::writeFrames(const float* interleaved, sf_count_t frames) {
    if (sf_writef_float(file_, interleaved, frames) != frames) {
        throw CliError("cannot write " + path_ + ": " + sf_strerror(file_));
    }
}

void SoundFile::close() {
    SNDFILE* file = std::exchange(file_, nullptr);
    if (file != nullptr && sf_close(file) != 0) {
        throw CliError("cannot finish " + path_ + ": " + sf_strerror(nullptr));
    }
}

std::string describeFormat(int format) {
    return formatPartName(format & SF_FORMAT_TYPEMASK) + ", " +
           formatPartName(format & SF_FORMAT_SUBMASK);
}

int chooseOutputFormat(const std::string& option, int inputFormat, int channels, int sampleRate) {
    if (option.empty()) {
        // The input's own format: type, encoding and byte order.
        if (!writable(inputFormat, channels, sampleRate)) {
            throw CliError("libsndfile cannot write the input's format (" +
                           describeFormat(inputFormat) + ") in stereo; choose one with --format");
        }
        return inputFormat;
    }
    const std::string text = lowerCase(option);
    const size_t colon = text.find(':');
    const std::string typeName = text.substr(0, colon);
    const int type = findNamed(std::begin(kTypes), std::end(kTypes), typeName);
    if (type == 0) {
        throw CliError("--format " + option + ": unknown type \"" + typeName + "\"; " +
                       formatChoices());
    }
    if (colon != std::string::npos) {
        const std::string encodingName = text.substr(colon + 1);
        int encoding = findNamed(std::begin(kEncodings), std::end(kEncodings), encodingName);
        if (encoding == 0) {
            throw CliError("--format " + option + ": unknown encoding \"" + encodingName + "\"; " +
                           formatChoices());
        }
        if (encoding == SF_FORMAT_PCM_S8 && !writable(type | encoding, channels, sampleRate)) {
            encoding = SF_FORMAT_PCM_U8;
        }
        if (!writable(type | encoding, channels, sampleRate)) {
            throw CliError("--format " + option + ": libsndfile cannot write " + typeName +
                           " with " + encodingName + " samples at " + std::to_string(sampleRate) +
                           " Hz in stereo");
        }
        return type | encoding;
    }
    const int inputEncoding = inputFormat & SF_FORMAT_SUBMASK;
    if (writable(type | inputEncoding, channels, sampleRate)) {
        return type | inputEncoding;
    }
    for (int encoding : kUsualEncodings) {
        if (writable(type | encoding, channels, sampleRate)) {
            return type | encoding;
        }
    }
    throw CliError("--format " + option + ": libsndfile cannot write " + typeName + " at " +
                   std::to_string(sampleRate) + " Hz in stereo");
}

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

}  // namespace cli
