// The host's saved state is the synth's chunk, exactly as VST 2.x hosts keep it.

#include "clap/ClapFace.h"

#include "core/Synth.h"

#include <cstddef>

namespace {

// Far beyond any chunk of 64 programs: a stream longer than this is no state of ours.
constexpr std::size_t maximumStateBytes = 16 * 1024 * 1024;

} // namespace

bool ClapFace::save(const clap_ostream_t* stream)
{
    KESTU_CLAP_MAIN_THREAD();
    if (stream == nullptr || stream->write == nullptr)
        return false;
    const std::vector<unsigned char> chunk = synth->saveState(core::Synth::Scope::everything);
    if (chunk.empty())
        return false;
    const auto* bytes = reinterpret_cast<const char*>(chunk.data());
    std::size_t written = 0;
    while (written < chunk.size()) {
        const std::uint64_t remaining = static_cast<std::uint64_t>(chunk.size()) - written;
        const std::int64_t step = stream->write(stream, bytes + written, remaining);
        // A stream that claims more than it was given has lost track of what it holds.
        if (step <= 0 || static_cast<std::uint64_t>(step) > remaining)
            return false;
        written += static_cast<std::size_t>(step);
    }
    return true;
}

bool ClapFace::load(const clap_istream_t* stream)
{
    KESTU_CLAP_MAIN_THREAD();
    if (stream == nullptr || stream->read == nullptr)
        return false;
    loadedState.clear();
    char buffer[4096];
    for (;;) {
        const std::int64_t step = stream->read(stream, buffer, sizeof buffer);
        if (step == 0)
            break;
        if (step < 0 || static_cast<std::uint64_t>(step) > sizeof buffer ||
            loadedState.size() + static_cast<std::size_t>(step) > maximumStateBytes)
            return false;
        loadedState.insert(loadedState.end(), buffer, buffer + step);
    }
    if (loadedState.empty())
        return false;
    // The synth checks the chunk and takes all of it or none of it.
    const bool taken = synth->loadState(loadedState.data(), loadedState.size(), core::Synth::Scope::everything);
    loadedState.clear();
    loadedState.shrink_to_fit();
    if (taken && hostParams != nullptr)
        hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
    return taken;
}
