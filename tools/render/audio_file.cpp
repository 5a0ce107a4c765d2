#include "audio_file.h"

#include <sndfile.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace render {

namespace {

std::string temporaryBeside(const std::string& path) { return path + ".partial"; }

void commit(const std::string& temporary, const std::string& path)
{
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw RenderError("cannot write " + path);
    }
}

} // namespace

Audio readAudioFile(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        throw RenderError("cannot read " + path + ": " + sf_strerror(nullptr));
    if (info.channels < 1 || info.channels > 2) {
        sf_close(file);
        throw RenderError(path + ": " + std::to_string(info.channels) +
                          " channels; only mono and stereo files are supported");
    }
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    if (got != info.frames)
        throw RenderError("cannot read " + path + ": the file ends early");

    Audio audio;
    audio.sampleRate = info.samplerate;
    audio.channels.assign(static_cast<size_t>(info.channels), std::vector<float>(static_cast<size_t>(got)));
    for (sf_count_t i = 0; i < got; ++i)
        for (int c = 0; c < info.channels; ++c)
            audio.channels[static_cast<size_t>(c)][static_cast<size_t>(i)] =
                interleaved[static_cast<size_t>(i * info.channels + c)];
    return audio;
}

void writeFloatWav(const std::string& path, const Audio& audio)
{
    const std::string temporary = temporaryBeside(path);
    SF_INFO info{};
    info.samplerate = static_cast<int>(audio.sampleRate);
    info.channels = static_cast<int>(audio.channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        throw RenderError("cannot write " + path + ": " + sf_strerror(nullptr));
    // No PEAK chunk: it carries a time stamp, and equal renders should give equal files.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    const size_t channels = audio.channels.size();
    std::vector<float> interleaved(static_cast<size_t>(audio.frames()) * channels);
    for (size_t i = 0; i < static_cast<size_t>(audio.frames()); ++i)
        for (size_t c = 0; c < channels; ++c)
            interleaved[i * channels + c] = audio.channels[c][i];
    const sf_count_t written = sf_writef_float(file, interleaved.data(), audio.frames());
    const int closed = sf_close(file);
    if (written != audio.frames() || closed != 0) {
        std::remove(temporary.c_str());
        throw RenderError("cannot write " + path);
    }
    commit(temporary, path);
}

void writeBytesAtomically(const std::string& path, const void* bytes, size_t size)
{
    const std::string temporary = temporaryBeside(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        if (!out) {
            out.close();
            std::remove(temporary.c_str());
            throw RenderError("cannot write " + path);
        }
    }
    commit(temporary, path);
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw RenderError("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace render
