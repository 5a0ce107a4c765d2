#include "audio_file.h"

#include <sndfile.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace render {

namespace {

std::string temporaryBeside(const std::string& path) { return path + ".partial"; }

void commitFile(const std::string& temporary, const std::string& path)
{
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw RenderError("cannot write " + path);
    }
}

} // namespace

AudioFileReader::AudioFileReader(const std::string& path) : path_(path)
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
    file_ = file;
    channels_ = info.channels;
    sampleRate_ = info.samplerate;
    frames_ = info.frames;
}

AudioFileReader::~AudioFileReader()
{
    sf_close(static_cast<SNDFILE*>(file_));
}

int AudioFileReader::read(float* interleaved, int frames)
{
    const sf_count_t got = sf_readf_float(static_cast<SNDFILE*>(file_), interleaved, frames);
    if (got < 0 || (got < frames && sf_error(static_cast<SNDFILE*>(file_)) != SF_ERR_NO_ERROR))
        throw RenderError("cannot read " + path_ + ": " + sf_strerror(static_cast<SNDFILE*>(file_)));
    return static_cast<int>(got);
}

FloatWavWriter::FloatWavWriter(const std::string& path, double sampleRate, int channels)
    : path_(path), temporary_(temporaryBeside(path))
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(temporary_.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        throw RenderError("cannot write " + path + ": " + sf_strerror(nullptr));
    // No PEAK chunk: it carries a time stamp, and equal renders should give equal files.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    file_ = file;
}

FloatWavWriter::~FloatWavWriter()
{
    if (file_ != nullptr) {
        sf_close(static_cast<SNDFILE*>(file_));
        std::remove(temporary_.c_str());
    }
}

void FloatWavWriter::write(const float* interleaved, int frames)
{
    if (sf_writef_float(static_cast<SNDFILE*>(file_), interleaved, frames) != frames)
        throw RenderError("cannot write " + path_);
}

void FloatWavWriter::commit()
{
    const int closed = sf_close(static_cast<SNDFILE*>(file_));
    file_ = nullptr;
    if (closed != 0) {
        std::remove(temporary_.c_str());
        throw RenderError("cannot write " + path_);
    }
    commitFile(temporary_, path_);
}

Audio readAudioFile(const std::string& path)
{
    AudioFileReader reader(path);
    std::vector<float> interleaved(static_cast<size_t>(reader.frames()) * static_cast<size_t>(reader.channels()));
    const int got = reader.read(interleaved.data(), static_cast<int>(reader.frames()));
    Audio audio;
    audio.sampleRate = reader.sampleRate();
    const auto channels = static_cast<size_t>(reader.channels());
    audio.channels.assign(channels, std::vector<float>(static_cast<size_t>(got)));
    for (size_t i = 0; i < static_cast<size_t>(got); ++i)
        for (size_t c = 0; c < channels; ++c)
            audio.channels[c][i] = interleaved[i * channels + c];
    return audio;
}

void writeFloatWav(const std::string& path, const Audio& audio)
{
    const size_t channels = audio.channels.size();
    std::vector<float> interleaved(static_cast<size_t>(audio.frames()) * channels);
    for (size_t i = 0; i < static_cast<size_t>(audio.frames()); ++i)
        for (size_t c = 0; c < channels; ++c)
            interleaved[i * channels + c] = audio.channels[c][i];
    FloatWavWriter writer(path, audio.sampleRate, static_cast<int>(channels));
    writer.write(interleaved.data(), audio.frames());
    writer.commit();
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
    commitFile(temporary, path);
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw RenderError("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace render
