// An environment variable set for a scope: its value (or its absence) comes back at the
// scope's end.
#pragma once

#include <cstdlib>
#include <string>

namespace dv::test {

class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v, had_ = true;
    }
    ~ScopedEnv() { had_ ? (void)::setenv(name_, old_.c_str(), 1) : (void)::unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    // Sets the variable; an empty value unsets it.
    void Set(const std::string& value) const {
        value.empty() ? (void)::unsetenv(name_) : (void)::setenv(name_, value.c_str(), 1);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

} // namespace dv::test
