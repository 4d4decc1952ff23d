/*
 * Carries a fault's details as copies, so they can still be read after the stack has unwound to
 * the handler. The constructor fixes everything except the location, which starts empty and is
 * filled in later by setLocation.
 */
#include "fault/Exception.h"

#include <utility>

namespace vstexception {

Exception::Exception(std::string name, std::uintptr_t faultAddress, std::uint32_t exceptionFlags,
                     std::uint32_t parameterCount, std::int32_t accessType, std::uintptr_t accessAddress,
                     const platform::Context& context)
    : name_(std::move(name)), faultAddress_(faultAddress), flags_(exceptionFlags), parameterCount_(parameterCount),
      accessType_(accessType), accessAddress_(accessAddress), context_(context)
{
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    return name_.c_str();
}

void Exception::setLocation(std::string_view text)
{
    // Emptiness is the mark for "not set yet", so an empty label leaves the place open for the
    // next one.
    if (location_.empty())
        location_ = text;
}

const std::string& Exception::location() const
{
    return location_;
}

std::uintptr_t Exception::faultAddress() const
{
    return faultAddress_;
}

std::int32_t Exception::accessType() const
{
    return accessType_;
}

std::uintptr_t Exception::accessAddress() const
{
    return accessAddress_;
}

const platform::Context& Exception::context() const
{
    return context_;
}

} // namespace vstexception
