#pragma once
// A catalogue entry read as a decimal integer: an optional sign and the
// leading digits, 0 when there are none; values beyond int are held at its
// bounds.
#include <climits>
#include <cstdlib>

#include "common/Catalogue.h"

inline int CatalogueInteger(const std::string& tag, int index) {
    const long value = std::strtol(theCatalogue().Get(tag, index), nullptr, 10);
    return value < INT_MIN ? INT_MIN : (value > INT_MAX ? INT_MAX : static_cast<int>(value));
}
