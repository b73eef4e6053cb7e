/*
 * Compares two pixels by all four bytes, alpha included.
 */
#include "support/rgba.h"

namespace vellir::testing {

bool operator==(const Rgba& a, const Rgba& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

}  // namespace vellir::testing
