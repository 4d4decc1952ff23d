#pragma once

#include <cstdint>

namespace fault {

// The fault's name shown to the user and written to the log, by its Windows
// exception code; "Unknown Exception" for any code not in the table.
const char* faultName(std::uint32_t code);

} // namespace fault
