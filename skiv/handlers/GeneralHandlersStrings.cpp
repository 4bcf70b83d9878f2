// Conversions between numbers and strings, string pieces, catalogue texts,
// mathematics, random numbers and the direction constants.
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>

#include "common/Catalogue.h"
#include "common/Random.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/GeneralHandlers.h"

namespace {

// An integer as printf "%d" writes it, a float as "%f".
void NumberText(std::string& result, bool isInteger, int integerValue, float floatValue) {
    // Each kind is printed from its own value: integer 5 gives "5", float 5 gives "5.000000". The
    // value that isInteger does not select is ignored.
    if (isInteger) {
        result = std::to_string(integerValue);
        return;
    }
    // "%f" of the largest float needs 39 digits and the six decimals.
    char buffer[64];
    int length = std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(floatValue));
    // snprintf reports a failure as a negative length. Cast to size_t that would become huge, and
    // the limit below would then copy 63 characters of a buffer that may hold nothing usable. With
    // 0 the result is an empty string.
    if (length < 0)
        length = 0;
    // snprintf returns the length the full text needs, not what fitted, so the copy is limited to
    // the 63 characters the buffer can hold before its closing zero.
    result.assign(buffer, std::min<size_t>(static_cast<size_t>(length), sizeof buffer - 1));
}

// The number a stream reads from the start of the string operand (after
// white space); 0 when none is there or it is out of range.
template <typename Number>
Number LeadingNumber(SKIVMachine& vm) {
    std::string text;
    vm.FetchStringRV(text);
    std::istringstream stream(text);
    Number value{};
    // Reading stops at the first character that does not belong to the number: as an integer
    // "12abc" gives 12 and "3.7" gives 3. When the number is out of range the stream leaves the
    // type's limit in value, so a fresh zero is returned instead of value.
    if (!(stream >> value))
        return Number{};
    return value;
}

}  // namespace

void GeneralHandlers::StringRV_VTOS(SKIVMachine& vm, std::string& result) {
    int integerValue = 0;
    float floatValue = 0.0f;
    bool isInteger = true;
    vm.FetchNumericRV(integerValue, floatValue, isInteger);
    NumberText(result, isInteger, integerValue, floatValue);
}

void GeneralHandlers::Command_OUTV(SKIVMachine& vm) {
    int integerValue = 0;
    float floatValue = 0.0f;
    bool isInteger = true;
    // The operand is fetched before the stream is looked at, so the script moves past it even when
    // there is no output stream and the text is dropped. OUTS and OUTX keep the same order.
    vm.FetchNumericRV(integerValue, floatValue, isInteger);
    if (std::ostream* stream = vm.GetOutputStream()) {
        std::string text;
        NumberText(text, isInteger, integerValue, floatValue);
        *stream << text;
    }
}

void GeneralHandlers::Command_OUTS(SKIVMachine& vm) {
    std::string text;
    vm.FetchStringRV(text);
    if (std::ostream* stream = vm.GetOutputStream())
        *stream << text;
}

// A string literal of the script language: quoted, with its escapes.
void GeneralHandlers::Command_OUTX(SKIVMachine& vm) {
    std::string text;
    vm.FetchStringRV(text);
    std::ostream* stream = vm.GetOutputStream();
    if (!stream)
        return;
    std::string quoted;
    // Room for the text and its two quotes. Each escape adds one more character, so the string may
    // still grow: a, newline, b becomes the six characters "a\nb" with its quotes.
    quoted.reserve(text.size() + 2);
    quoted += '"';
    for (char c : text) {
        switch (c) {
        // A string may hold zero bytes. Written as a backslash and the digit 0, they do not end
        // the literal early for whoever reads it.
        case '\0': quoted += "\\0"; break;
        case '\t': quoted += "\\t"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '"': quoted += "\\\""; break;
        case '\'': quoted += "\\'"; break;
        case '\\': quoted += "\\\\"; break;
        // Everything else passes through as it is, including other control characters and bytes
        // above 127.
        default: quoted += c; break;
        }
    }
    quoted += '"';
    *stream << quoted;
}

int GeneralHandlers::IntegerRV_STOI(SKIVMachine& vm) { return LeadingNumber<int32_t>(vm); }

float GeneralHandlers::FloatRV_STOF(SKIVMachine& vm) { return LeadingNumber<float>(vm); }

int GeneralHandlers::IntegerRV_STRL(SKIVMachine& vm) {
    std::string text;
    vm.FetchStringRV(text);
    // Counts bytes, zero bytes included, which is also the unit of the indexes in CHAR and SUBS.
    return static_cast<int>(text.size());
}

int GeneralHandlers::IntegerRV_CHAR(SKIVMachine& vm) {
    std::string text;
    vm.FetchStringRV(text);
    int index = vm.FetchIntegerRV();
    // Indexes run from 1 to the length, so an empty string has no valid one. The test for less
    // than 1 must come first: a negative index cast to size_t would turn into a huge number.
    if (index < 1 || static_cast<size_t>(index) > text.size())
        ThrowRunError(runErrorCharacterIndex);
    // The cast to signed char makes the result the same on platforms where plain char is unsigned:
    // bytes 0 to 127 come back unchanged, byte 200 comes back as -56.
    return static_cast<signed char>(text[static_cast<size_t>(index) - 1]);
}

void GeneralHandlers::Command_CHAR(SKIVMachine& vm) {
    SKIVVar& variable = *vm.FetchVariable();
    int index = vm.FetchIntegerRV();
    int character = vm.FetchIntegerRV();
    // Tested only after both integer operands are fetched, because evaluating them may change the
    // variable.
    if (variable.IsStale() || variable.GetType() != SKIVVar::typeString)
        ThrowRunError(runErrorStringExpected);
    std::string text = variable.GetString();
    if (index < 1 || static_cast<size_t>(index) > text.size())
        ThrowRunError(runErrorCharacterIndex);
    // Refused before the cast below, which would quietly keep the low eight bits only: 256 would
    // become 0. Zero itself is allowed and puts a zero byte into the string.
    if (character < 0 || character > 255)
        ThrowRunError(runErrorTextIndex);
    text[static_cast<size_t>(index) - 1] = static_cast<char>(static_cast<unsigned char>(character));
    // The change was made on a copy, so an error raised above leaves the variable's string
    // untouched.
    variable.SetString(text);
}

void GeneralHandlers::StringRV_SUBS(SKIVMachine& vm, std::string& result) {
    std::string text;
    vm.FetchStringRV(text);
    int start = vm.FetchIntegerRV();
    int count = vm.FetchIntegerRV();
    const int64_t length = static_cast<int64_t>(text.size());
    // A negative count means everything from start to the end: with length 5 and start 3 it
    // becomes 5 - 3 + 1 = 3. A start past the end gives 0 instead of a negative count.
    if (count < 0)
        count = static_cast<int>(std::max<int64_t>(0, length - start + 1));
    // In 64 bits, so that a huge start or count cannot wrap past the test.
    if (start < 1 || static_cast<int64_t>(start) + count - 1 > length)
        ThrowRunError(runErrorNoConversion);
    // Start may be one past the end when count is 0: length 5, start 6 passes the test as 6 + 0 -
    // 1 = 5, and substr(5, 0) gives an empty string. With start 7 the test has already raised the
    // error.
    result = text.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(count));
}

float GeneralHandlers::FloatRV_ITOF(SKIVMachine& vm) { return vm.FetchFloatRV(); }

int GeneralHandlers::IntegerRV_FTOI(SKIVMachine& vm) { return RoundFloatToInteger(vm.FetchFloatRV()); }

namespace {
// Both factors are doubles, so the angle is scaled in double precision and only the final result
// is narrowed to float. Two pi is cut to ten digits here, so a cosine of 90 degrees comes out near
// 4.5e-11, not exactly 0, and the tangent of 90 is a large finite number.
constexpr double kDegreesToRadians = 6.283185307 * (1.0 / 360.0);
constexpr double kRadiansToDegrees = 360.0 * 0.15915494309644432;
}  // namespace

float GeneralHandlers::FloatRV_SIN_(SKIVMachine& vm) {
    return static_cast<float>(std::sin(vm.FetchFloatRV() * kDegreesToRadians));
}
float GeneralHandlers::FloatRV_COS_(SKIVMachine& vm) {
    return static_cast<float>(std::cos(vm.FetchFloatRV() * kDegreesToRadians));
}
float GeneralHandlers::FloatRV_TAN_(SKIVMachine& vm) {
    return static_cast<float>(std::tan(vm.FetchFloatRV() * kDegreesToRadians));
}
// The result lies between -90 and 90 degrees. An operand outside -1 to 1 raises no run error: asin
// gives NaN, which is returned. ACOS treats such operands alike, and its results run from 0 to
// 180.
float GeneralHandlers::FloatRV_ASIN(SKIVMachine& vm) {
    return static_cast<float>(std::asin(static_cast<double>(vm.FetchFloatRV())) * kRadiansToDegrees);
}
float GeneralHandlers::FloatRV_ACOS(SKIVMachine& vm) {
    return static_cast<float>(std::acos(static_cast<double>(vm.FetchFloatRV())) * kRadiansToDegrees);
}
float GeneralHandlers::FloatRV_ATAN(SKIVMachine& vm) {
    return static_cast<float>(std::atan(static_cast<double>(vm.FetchFloatRV())) * kRadiansToDegrees);
}
float GeneralHandlers::FloatRV_SQRT(SKIVMachine& vm) {
    float value = vm.FetchFloatRV();
    // Only values below zero are refused. NaN compares false and passes through as NaN.
    if (value < 0.0f)
        ThrowRunError(runErrorNegativeSquareRoot);
    return std::sqrt(value);
}

int GeneralHandlers::IntegerRV_RAND(SKIVMachine& vm) {
    int first = vm.FetchIntegerRV();
    int second = vm.FetchIntegerRV();
    // The bounds may be given in either order: 10 and 1 ask for the same range as 1 and 10.
    return RandomInt(std::min(first, second), std::max(first, second));
}

// Scripts see these four numbers and may store or compare them, so they must keep their values.
int GeneralHandlers::IntegerRV_LEFT(SKIVMachine&) { return 0; }
int GeneralHandlers::IntegerRV_RGHT(SKIVMachine&) { return 1; }
int GeneralHandlers::IntegerRV__UP_(SKIVMachine&) { return 2; }
int GeneralHandlers::IntegerRV_DOWN(SKIVMachine&) { return 3; }

void GeneralHandlers::StringRV_READ(SKIVMachine& vm, std::string& result) {
    std::string tag;
    vm.FetchStringRV(tag);
    int offset = vm.FetchIntegerRV();
    result = theCatalogue().Get(tag, offset);
}

int GeneralHandlers::IntegerRV_REAN(SKIVMachine& vm) {
    std::string tag;
    vm.FetchStringRV(tag);
    return theCatalogue().GetTagCount(tag);
}

int GeneralHandlers::IntegerRV_REAQ(SKIVMachine& vm) {
    std::string tag;
    vm.FetchStringRV(tag);
    return theCatalogue().TagPresent(tag) ? 1 : 0;
}

void GeneralHandlers::StringRV_WILD(SKIVMachine& vm, std::string& result) {
    int family = vm.FetchIntegerRV();
    int genus = vm.FetchIntegerRV();
    int species = vm.FetchIntegerRV();
    std::string stub;
    vm.FetchStringRV(stub);
    int offset = vm.FetchIntegerRV();
    std::string tag = FindClassifierTag(family, genus, species, stub);
    // With no tag found for the classifier, the text is looked up under the stub with three zeros:
    // stub "Help" gives the tag "Help 0 0 0". The offset applies to whichever tag was chosen.
    if (tag.empty())
        tag = stub + " 0 0 0";
    result = theCatalogue().Get(tag, offset);
}
