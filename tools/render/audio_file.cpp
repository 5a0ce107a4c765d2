#include "audio_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace render {

namespace {

// Bytes per sample of the fixed-width WAV encodings; 0 for the others.
int bytesPerSample(int subtype) {
    switch (subtype) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW:
            return 1;
        case SF_FORMAT_PCM_16:
            return 2;
        case SF_FORMAT_PCM_24:
            return 3;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
            return 4;
        case SF_FORMAT_DOUBLE:
            return 8;
        default:
            return 0;
    }
}

// The frames a WAV file's data chunk header gives. The library quietly shortens a data chunk
// that runs past the end of the file; its chunk list still has the length the header states.
// A length of 0 or 0xFFFFFFFF (a file written as a stream) gives no count.
int64_t framesInDataChunkHeader(SNDFILE* file, const SF_INFO& info) {
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const int width = bytesPerSample(info.format & SF_FORMAT_SUBMASK);
    if ((major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) || width == 0) return 0;
    SF_CHUNK_INFO wanted{};
    std::memcpy(wanted.id, "data", 4);
    wanted.id_size = 4;
    SF_CHUNK_ITERATOR* chunk = sf_get_chunk_iterator(file, &wanted);
    SF_CHUNK_INFO found{};
    if (chunk == nullptr || sf_get_chunk_size(chunk, &found) != SF_ERR_NO_ERROR ||
        found.datalen == 0xFFFFFFFFu)
        return 0;
    return static_cast<int64_t>(found.datalen) / (width * info.channels);
}

}  // namespace

AudioFileReader::AudioFileReader(const std::string& path) : path_(path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) throw RenderError("cannot read " + path + ": " + sf_strerror(nullptr));
    if (info.channels < 1 || info.channels > 2) {
        sf_close(file);
        throw RenderError(path + ": " + std::to_string(info.channels) +
                          " channels; only mono and stereo files are supported");
    }
    file_ = file;
    channels_ = info.channels;
    sampleRate_ = info.samplerate;
    frames_ = info.frames;
    framesInHeader_ = std::max<int64_t>(frames_, framesInDataChunkHeader(file, info));
}

AudioFileReader::~AudioFileReader() { sf_close(static_cast<SNDFILE*>(file_)); }

int AudioFileReader::read(float* interleaved, int frames) {
    auto* file = static_cast<SNDFILE*>(file_);
    const sf_count_t got = sf_readf_float(file, interleaved, frames);
    if (got > 0) framesRead_ += got;
    if (got < 0 || (got < frames && sf_error(file) != SF_ERR_NO_ERROR))
        throw RenderError("cannot read " + path_ + " after " + std::to_string(framesRead_) + " of " +
                          std::to_string(frames_) + " frames: " + sf_strerror(file));
    return static_cast<int>(got);
}

FloatWavWriter::FloatWavWriter(int descriptor, const std::string& name, double sampleRate, int channels)
    : name_(name) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr) throw RenderError("cannot write " + name + ": " + sf_strerror(nullptr));
    // No PEAK chunk: it carries a time stamp, and equal renders should give equal files.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    file_ = file;
}

FloatWavWriter::~FloatWavWriter() {
    if (file_ != nullptr) sf_close(static_cast<SNDFILE*>(file_));
}

void FloatWavWriter::write(const float* interleaved, int frames) {
    auto* file = static_cast<SNDFILE*>(file_);
    if (sf_writef_float(file, interleaved, frames) != frames)
        throw RenderError("cannot write " + name_ + ": " + sf_strerror(file));
}

void FloatWavWriter::finish() {
    const int closed = sf_close(static_cast<SNDFILE*>(file_));
    file_ = nullptr;
    if (closed != 0) throw RenderError("cannot write " + name_ + ": " + sf_error_number(closed));
}

std::string readStateFile(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw RenderError("cannot read " + path + ": " + std::strerror(errno));
    std::string bytes;
    int error = 0;
    struct stat info;
    if (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else {
        // One byte more than the limit tells a file that is too large, whatever its size says
        // (a device or pipe says 0).
        bytes.resize(kLargestStateFile + 1);
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(descriptor, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = n < 0 ? errno : 0;
                break;
            }
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
    }
    close(descriptor);
    if (error != 0) throw RenderError("cannot read " + path + ": " + std::strerror(error));
    if (bytes.size() > kLargestStateFile)
        throw RenderError(path + " is larger than any state chunk (over " +
                          std::to_string(kLargestStateFile) + " bytes); it was not loaded");
    return bytes;
}

}  // namespace render
