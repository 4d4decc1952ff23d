/*
 * Cuts at the last dot, so "a.b.fxp" gives "fxp" and "name." gives an empty string.
 */
#include "programs/FileExtension.h"

std::string fileExtension(const std::string& path)
{
    const auto dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}
