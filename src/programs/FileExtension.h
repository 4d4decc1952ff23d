#pragma once

#include <string>

// The text after the last '.' of path, or the whole path when it has none.
// Extensions are compared exactly: "FXP" is not "fxp".
std::string fileExtension(const std::string& path);
