/*
 * Scratch owns a test's folder, run starts the binary through the shell with its output sent to
 * files there, and readWav loads the rendered sound for measuring. Exit code and captured text
 * come back in a Result. Each run overwrites the same two capture files, so runs sharing a Scratch
 * must follow one another.
 */
#pragma once

// Runs the real kestu-render binary as a user would and reads back what it
// wrote. Paths of the binary and the fixture plug-ins come from the build.

#include "MidiBytes.h"

#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace renderrun {

struct Result {
    bool exited = false; // false: killed by a signal
    // Stays -1 when the shell itself did not exit normally.
    int code = -1;
    std::string out;
    std::string err;
};

struct Wav {
    int sampleRate = 0;
    int channels = 0;
    int format = 0;
    std::vector<float> left, right;
};

// Single quotes stop the shell from interpreting anything; a quote inside closes, escapes and
// reopens them, so it's becomes 'it'\''s'.
inline std::string quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A scratch folder per test, removed afterwards.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestu-render-test-XXXXXX").string();
        dir_ = mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path();
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string write(const std::string& name, const midibytes::Bytes& bytes) const
    {
        std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          std::streamsize(bytes.size()));
        return path(name);
    }

private:
    std::filesystem::path dir_;
};

// `environment`: assignments put before the command, e.g. "ASAN_OPTIONS=detect_leaks=0".
inline Result run(const Scratch& scratch, const std::vector<std::string>& args, const std::string& environment = "")
{
    // The assignments stay unquoted, since the shell would take a quoted one for a command name.
    std::string command = environment + " " + quote(KESTU_RENDER_PATH);
    for (const auto& a : args)
        command += " " + quote(a);
    const std::string out = scratch.path("stdout.txt"), err = scratch.path("stderr.txt");
    command += " >" + quote(out) + " 2>" + quote(err) + " </dev/null";
    const int status = std::system(command.c_str());
    Result r;
    // The shell reports a command killed by signal n as 128 + n, 139 for a segmentation fault, so
    // codes from 128 up count as killed.
    r.exited = WIFEXITED(status) && !(WEXITSTATUS(status) >= 128);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// A file that cannot be opened gives an empty Wav with rate 0, which size and rate checks catch.
inline Wav readWav(const std::string& path)
{
    Wav w;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr)
        return w;
    w.sampleRate = info.samplerate;
    w.channels = info.channels;
    w.format = info.format;
    std::vector<float> all(std::size_t(info.frames * info.channels));
    sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    for (sf_count_t i = 0; i < info.frames; ++i) {
        // Samples are interleaved: stereo frame i sits at 2i and 2i + 1. A mono file fills both
        // sides from its one channel, and channels past the second are ignored.
        w.left.push_back(all[std::size_t(i * info.channels)]);
        w.right.push_back(all[std::size_t(i * info.channels + (info.channels > 1 ? 1 : 0))]);
    }
    return w;
}

inline std::string fixture(const char* name) { return std::string(FIXTURE_DIR) + "/" + name + ".so"; }

// First frame at or after `from` whose level exceeds `threshold`.
inline long onsetAfter(const std::vector<float>& x, long from, float threshold = 1e-4f)
{
    // from must not be negative, as it is converted to an unsigned index.
    for (auto i = std::size_t(from); i < x.size(); ++i)
        if (std::abs(x[i]) > threshold)
            return long(i);
    return -1;
}

} // namespace renderrun
