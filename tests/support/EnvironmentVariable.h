/*
 * Saves the variable's old value on construction and restores it on destruction; one that was
 * unset is unset again, not left empty.
 */
#pragma once

// Sets (or, with nullptr, unsets) an environment variable for one scope.

#include <cstdlib>
#include <optional>
#include <string>

class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            previous_ = old;
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnvironmentVariable() { previous_ ? setenv(name_, previous_->c_str(), 1) : unsetenv(name_); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    // Kept as a pointer, not copied, so the name must outlive the object; a literal does.
    const char* name_;
    std::optional<std::string> previous_;
};
