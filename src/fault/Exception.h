#pragma once

#include "platform/FaultRecord.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace vstexception {

// A hardware fault caught inside a guarded operation: what happened, where,
// and the registers at that moment.
class Exception : public std::exception {
public:
    Exception(std::string name, std::uintptr_t faultAddress, std::uint32_t exceptionFlags,
              std::uint32_t parameterCount, std::int32_t accessType, std::uintptr_t accessAddress,
              const platform::Context& context);
    ~Exception() override;

    const char* what() const noexcept override;
    // Only the first label sticks: the innermost guard names the operation.
    virtual void setLocation(std::string_view text);
    virtual const std::string& location() const;
    virtual std::uintptr_t faultAddress() const;
    virtual std::int32_t accessType() const;
    virtual std::uintptr_t accessAddress() const;
    virtual const platform::Context& context() const;

    std::uint32_t exceptionFlags() const { return flags_; }
    std::uint32_t parameterCount() const { return parameterCount_; }

private:
    std::string name_;
    std::string location_;
    std::uintptr_t faultAddress_;
    std::uint32_t flags_;
    std::uint32_t parameterCount_;
    std::int32_t accessType_;
    std::uintptr_t accessAddress_;
    platform::Context context_;
};

} // namespace vstexception
