#include "office/NumberFormat.h"

#include <cstdio>

namespace dv {

// Placeholder until the formatter is written: General only.
struct NumberFormat::Compiled {
    std::string Code;
};

std::string_view BuiltInNumberFormat(uint32_t id) {
    return id == 0 ? "General" : "";
}

NumberFormat::NumberFormat(std::unique_ptr<Compiled> compiled) : c_(std::move(compiled)) {}
NumberFormat::NumberFormat(const NumberFormat& o) : c_(std::make_unique<Compiled>(*o.c_)) {}
NumberFormat& NumberFormat::operator=(const NumberFormat& o) {
    c_ = std::make_unique<Compiled>(*o.c_);
    return *this;
}
NumberFormat::NumberFormat(NumberFormat&&) noexcept = default;
NumberFormat& NumberFormat::operator=(NumberFormat&&) noexcept = default;
NumberFormat::~NumberFormat() = default;

std::optional<NumberFormat> NumberFormat::Parse(std::string_view code, std::string* why) {
    if (code != "General") {
        if (why) *why = "unsupported";
        return std::nullopt;
    }
    return NumberFormat(std::make_unique<Compiled>(Compiled{std::string(code)}));
}

std::optional<std::string> NumberFormat::Number(double value, bool) const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return std::string(buf);
}

std::string NumberFormat::Text(std::string_view value) const {
    return std::string(value);
}
bool NumberFormat::IsDate() const {
    return false;
}
bool NumberFormat::IsGeneral() const {
    return true;
}

} // namespace dv
