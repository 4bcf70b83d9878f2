#pragma once
// The one printf-style formatter for texts that come from outside the engine
// (catalogue texts above all). A conversion is formatted only when it matches
// the kind of its argument; any other conversion, "%n", and a conversion with
// no argument left are printed as written. "%%" gives one "%".
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

class FormatArg {
public:
    enum class Kind { Integer, Double, String };

    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) FormatArg(T value)
        : m_kind(Kind::Integer),
          m_integer(static_cast<std::int64_t>(value)),
          m_unsignedMask(sizeof(T) >= 8 ? ~std::uint64_t{0} : ((std::uint64_t{1} << (8 * sizeof(T))) - 1)) {}
    FormatArg(bool value) : m_kind(Kind::Integer), m_integer(value ? 1 : 0), m_unsignedMask(0xFFFFFFFFu) {}
    FormatArg(double value) : m_kind(Kind::Double), m_double(value) {}
    FormatArg(float value) : m_kind(Kind::Double), m_double(value) {}
    FormatArg(const char* value) : m_kind(Kind::String), m_string(value ? value : "(null)") {}
    FormatArg(const std::string& value) : m_kind(Kind::String), m_string(value) {}
    FormatArg(std::string_view value) : m_kind(Kind::String), m_string(value) {}

    Kind kind() const { return m_kind; }
    std::int64_t integer() const { return m_integer; }
    // The integer as the unsigned type of its own width (as %u/%x see it).
    std::uint64_t unsignedInteger() const { return static_cast<std::uint64_t>(m_integer) & m_unsignedMask; }
    double floating() const { return m_double; }
    std::string_view string() const { return m_string; }

private:
    Kind m_kind;
    std::int64_t m_integer = 0;
    std::uint64_t m_unsignedMask = 0;
    double m_double = 0.0;
    std::string_view m_string;  // valid for the duration of the formatting call
};

inline constexpr std::size_t kNoFormatLimit = std::numeric_limits<std::size_t>::max();

// Formats format (which ends at its first zero character) with args; the
// result is cut to at most maxLength bytes.
std::string FormatTextArgs(std::string_view format, std::span<const FormatArg> args,
                           std::size_t maxLength = kNoFormatLimit);

template <class... A>
std::string FormatTextLimited(std::size_t maxLength, std::string_view format, const A&... args) {
    const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
    return FormatTextArgs(format, std::span<const FormatArg>(list.data(), list.size()), maxLength);
}

template <class... A>
std::string FormatText(std::string_view format, const A&... args) {
    return FormatTextLimited(kNoFormatLimit, format, args...);
}
