// Audio files through libsndfile: any format it reads, the formats it writes.
// Samples cross as interleaved 32-bit floats, full scale ±1.0.
#pragma once

#include <sndfile.h>

#include <string>

namespace ostrel::cli {

class SoundFile {
public:
    // Throws CliError with libsndfile's reason when the file cannot be read.
    static SoundFile openForReading(const std::string& path);
    // Creates (or truncates) path in the given libsndfile format. Float
    // samples beyond full scale are clipped when the format stores integers,
    // which also makes integer samples read and written again come back
    // unchanged.
    static SoundFile openForWriting(const std::string& path, int format, int channels,
                                    int sampleRate);

    ~SoundFile();
    SoundFile(SoundFile&& other) noexcept;
    SoundFile& operator=(SoundFile&& other) = delete;
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    const SF_INFO& info() const { return info_; }
    const std::string& path() const { return path_; }

    // Reads up to frames frames; fewer only at the end of the file. Throws
    // CliError on a read error.
    sf_count_t readFrames(float* interleaved, sf_count_t frames);
    // Throws CliError unless every frame was written.
    void writeFrames(const float* interleaved, sf_count_t frames);
    // Finishes the file (its header); throws CliError if that fails.
    void close();

private:
    SoundFile(SNDFILE* file, const SF_INFO& info, std::string path)
        : file_(file), info_(info), path_(std::move(path)) {}

    SNDFILE* file_;
    SF_INFO info_;
    std::string path_;
};

// "WAV (Microsoft), Signed 16 bit PCM", as libsndfile names the parts.
std::string describeFormat(int format);

// The output format for OUT at outputPath. Its type comes from --format
// TYPE[:ENCODING] when given, else from the name's extension when libsndfile
// knows it (.wav, .flac, .ogg, .aiff, .caf, ...), else it is the input's. A
// type without an encoding keeps the input's encoding where the type allows
// it, else takes the type's usual one. Throws CliError for an unknown or
// impossible choice, and for a --format whose type contradicts the
// extension.
int chooseOutputFormat(const std::string& option, const std::string& outputPath, int inputFormat,
                       int channels, int sampleRate);

// The TYPE and ENCODING names that --format accepts, for the help text.
std::string formatChoices();

}  // namespace ostrel::cli
