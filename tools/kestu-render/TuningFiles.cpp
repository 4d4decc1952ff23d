#include "TuningFiles.h"

#include "CommandLine.h"
#include "programs/StateChunk.h"
#include "tuning/Tuning.h"

#include <fstream>
#include <iterator>

namespace render {

namespace {

std::string readText(const std::string& path, const char* option)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UsageError(std::string(option) + ": cannot read " + path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() > tuningbytes::maximumText)
        throw UsageError(std::string(option) + ": " + path + " is too large for a tuning file");
    return text;
}

} // namespace

void applyTuningFiles(PluginHost& plugin, const std::string& scalePath, const std::string& mapPath)
{
    TuningState tuning;
    tuning.source = TuningState::Source::kScala;
    if (!scalePath.empty())
        tuning.scaleText = readText(scalePath, "--scl");
    if (!mapPath.empty())
        tuning.mapText = readText(mapPath, "--kbm");
    // The scale alone first, so a fault is told against the file it is in.
    ReadError error;
    ScalaScale scale;
    if (!tuning.scaleText.empty() && !readScalaScale(tuning.scaleText, scale, error))
        throw UsageError(scalePath + ": " + error.message());
    if (!Tuning::check(tuning, error))
        throw UsageError((mapPath.empty() ? scalePath : mapPath) + ": " + error.message());
    const std::vector<unsigned char> saved = plugin.saveStateBytes();
    const std::vector<unsigned char> tuned = statechunk::withTuning(saved, tuning);
    if (tuned.empty())
        throw HostError("--scl and --kbm need Kestu: the plug-in's state holds no tuning");
    plugin.loadStateBytes(tuned);
}

} // namespace render
