/*
 * Walks the format once, copying plain text and parsing what follows each %. The conversion letter
 * decides which kind of argument is needed; when the next FormatArg is of that kind, a new spec is
 * built from the parsed flags, width and precision, with a length that fits the widened value, and
 * goes to AppendPrintf. Strings go to AppendString instead, as a string_view need not end in a
 * zero.
 */
#include "common/TextFormat.h"

#include <cstdio>
#include <vector>

namespace {

// Widths and precisions beyond this are not a formatting request any text of
// the engine makes; such a conversion is printed as written.
constexpr int kMaxFieldSize = 4096;

bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

// Reads a run of digits; false when it is longer than any allowed field.
bool ReadField(std::string_view format, std::size_t& pos, int& value) {
    value = 0;
    while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
        value = value * 10 + (format[pos] - '0');
        // Checked at each digit, so value is at most 4096 before the next multiplication and
        // cannot overflow. The digit that breaks the limit is left unread at pos.
        if (value > kMaxFieldSize)
            return false;
        ++pos;
    }
    return true;
}

// spec must end in a conversion that fits T, since value passes through C varargs unchecked.
template <class T>
void AppendPrintf(std::string& out, const std::string& spec, T value) {
    char small[128];
    int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0)
        return;
    // n leaves out the closing zero: 127 characters fit in small, 128 need the second pass.
    // Appending by count keeps the zero byte that %c makes of 0.
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.append(small, static_cast<std::size_t>(n));
        return;
    }
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    out.append(big.data(), static_cast<std::size_t>(n));
}

// Sizes count bytes: "abcd" with width 5 and precision 2 is cut to "ab", then gets 3 spaces. A
// negative precision means no cut, and the padding is spaces even with the 0 flag.
void AppendString(std::string& out, std::string_view text, bool leftAlign, int width, int precision) {
    auto zero = text.find('\0');
    if (zero != std::string_view::npos)
        text = text.substr(0, zero);
    if (precision >= 0 && text.size() > static_cast<std::size_t>(precision))
        text = text.substr(0, static_cast<std::size_t>(precision));
    std::size_t pad =
        width > 0 && static_cast<std::size_t>(width) > text.size() ? static_cast<std::size_t>(width) - text.size() : 0;
    if (!leftAlign)
        out.append(pad, ' ');
    out.append(text);
    if (leftAlign)
        out.append(pad, ' ');
}

}  // namespace

std::string FormatTextArgs(std::string_view format, std::span<const FormatArg> args, std::size_t maxLength) {
    auto zero = format.find('\0');
    if (zero != std::string_view::npos)
        format = format.substr(0, zero);

    std::string out;
    std::size_t nextArg = 0;
    std::size_t pos = 0;
    while (pos < format.size() && out.size() < maxLength) {
        char c = format[pos];
        if (c != '%') {
            out.push_back(c);
            ++pos;
            continue;
        }
        const std::size_t start = pos++;
        if (pos < format.size() && format[pos] == '%') {
            out.push_back('%');
            ++pos;
            continue;
        }

        // Parse %[flags][width][.precision][length]conversion.
        std::string flags;
        while (pos < format.size() && IsFlag(format[pos]))
            flags.push_back(format[pos++]);
        // -1 stands for no precision; "%.f" does have one, as ReadField gives 0 when no digit
        // follows the dot.
        int width = 0, precision = -1;
        bool sane = ReadField(format, pos, width);
        if (sane && pos < format.size() && format[pos] == '.') {
            ++pos;
            sane = ReadField(format, pos, precision);
        }
        while (sane && pos < format.size() &&
               (format[pos] == 'h' || format[pos] == 'l' || format[pos] == 'L' || format[pos] == 'q' ||
                format[pos] == 'j' || format[pos] == 'z' || format[pos] == 't'))
            ++pos;
        // No argument is taken here. In "%99999d" ReadField stops at the fourth 9, the other
        // digits are skipped, "%99999" is copied and "d" follows as plain text.
        if (!sane || pos >= format.size()) {
            // Not a conversion we format: the text stays as written.
            if (!sane)
                while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9')
                    ++pos;
            out.append(format.substr(start, pos - start));
            continue;
        }
        const char conversion = format[pos++];
        const std::string_view written = format.substr(start, pos - start);

        const FormatArg* arg = nextArg < args.size() ? &args[nextArg] : nullptr;
        bool known = true;
        FormatArg::Kind wanted = FormatArg::Kind::Integer;
        switch (conversion) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        case 'c': wanted = FormatArg::Kind::Integer; break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A': wanted = FormatArg::Kind::Double; break;
        case 's': wanted = FormatArg::Kind::String; break;
        default:  // %n, %p and anything unknown are never formatted
            // Takes no argument either: in "%*d" the star is the unknown letter, so "%*" is copied
            // and "d" follows as plain text.
            known = false;
            break;
        }
        if (!known) {
            out.append(written);
            continue;
        }
        // A conversion takes its argument's place whether or not it matches,
        // so the conversions after it still meet the arguments meant for them.
        if (arg)
            ++nextArg;
        if (!arg || arg->kind() != wanted) {
            out.append(written);
            continue;
        }

        std::string spec = "%" + flags;
        if (width > 0)
            spec += std::to_string(width);
        if (precision >= 0)
            spec += "." + std::to_string(precision);
        switch (conversion) {
        case 'd':
        case 'i': AppendPrintf(out, spec + "lld", static_cast<long long>(arg->integer())); break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            // Masked to the argument's own width: a 32-bit -1 with %x gives ffffffff, not sixteen
            // f's.
            AppendPrintf(out, spec + "ll" + conversion, static_cast<unsigned long long>(arg->unsignedInteger()));
            break;
        case 'c': AppendPrintf(out, spec + "c", static_cast<int>(static_cast<unsigned char>(arg->integer()))); break;
        case 's': AppendString(out, arg->string(), flags.find('-') != std::string::npos, width, precision); break;
        default: AppendPrintf(out, spec + conversion, arg->floating()); break;
        }
    }
    // The loop checks the length only between pieces, so the last one may run past maxLength.
    if (out.size() > maxLength)
        out.resize(maxLength);
    return out;
}
