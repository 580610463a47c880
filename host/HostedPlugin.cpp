/*
 * Chooses a plug-in format from a path and passes the path to that format's loader. The ending
 * decides first, then the look of a URI, and VST 2 takes the rest. Opening checks that the file
 * exists before any loader runs, except for an LV2 URI, which names no file.
 */
#include "host/HostedPlugin.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "host/PluginLoaders.h"

namespace ostrel::host {

namespace fs = std::filesystem;

namespace {

// Only the text is lowered, so end must be given in lower case: "A.VST3" matches ".vst3".
bool endsWith(const std::string& text, const char* end) {
    const std::string suffix(end);
    if (text.size() < suffix.size()) {
        return false;
    }
    for (size_t i = 0; i < suffix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) !=
            suffix[i]) {
            return false;
        }
    }
    return true;
}

// A scheme of two or more letters and a colon: "urn:", "http:" (a Windows
// drive letter has one).
bool looksLikeUri(const std::string& text) {
    const size_t colon = text.find(':');
    // In "C:\x" the colon is at 1, so the path is no URI; in "urn:x" it is at 3.
    if (colon == std::string::npos || colon < 2) {
        return false;
    }
    for (size_t i = 0; i < colon; ++i) {
        if (std::isalpha(static_cast<unsigned char>(text[i])) == 0) {
            return false;
        }
    }
    return true;
}

std::string withoutClosingSlashes(std::string path) {
    // Stops at one character, so that "/" stays the root.
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) {
        path.pop_back();
    }
    return path;
}

}  // namespace

const char* formatName(PluginFormat format) {
    switch (format) {
    case PluginFormat::vst2:
        return "VST 2";
    case PluginFormat::vst3:
        return "VST 3";
    case PluginFormat::clap:
        return "CLAP";
    case PluginFormat::lv2:
        return "LV2";
    }
    return "unknown";
}

PluginFormat formatOfPath(const std::string& path) {
    const std::string trimmed = withoutClosingSlashes(path);
    if (endsWith(trimmed, ".vst3")) {
        return PluginFormat::vst3;
    }
    if (endsWith(trimmed, ".clap")) {
        return PluginFormat::clap;
    }
    if (endsWith(trimmed, ".lv2")) {
        return PluginFormat::lv2;
    }
    // With an error code, exists reports a failure as false instead of throwing.
    std::error_code error;
    if (looksLikeUri(path) && !fs::exists(path, error)) {
        return PluginFormat::lv2;
    }
    return PluginFormat::vst2;
}

std::unique_ptr<HostedPlugin> HostedPlugin::open(const std::string& path, std::string& error) {
    const PluginFormat format = formatOfPath(path);
    std::error_code fileError;
    // Asked again because LV2 may also have been chosen by the ending ".lv2", which needs a folder
    // on disk.
    const bool uri =
        format == PluginFormat::lv2 && looksLikeUri(path) && !fs::exists(path, fileError);
    if (!uri && !fs::exists(path, fileError)) {
        error = path + ": no such file or folder";
        return nullptr;
    }
    switch (format) {
    case PluginFormat::vst2:
        return openVst2Plugin(path, error);
    case PluginFormat::vst3:
        return openVst3Plugin(withoutClosingSlashes(path), error);
    case PluginFormat::clap:
        return openClapPlugin(path, error);
    case PluginFormat::lv2:
        // A URI goes on unchanged, since a closing slash is part of it.
        return openLv2Plugin(uri ? path : withoutClosingSlashes(path), error);
    }
    error = path + ": unknown format";
    return nullptr;
}

}  // namespace ostrel::host
