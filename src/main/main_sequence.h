#pragma once

#include "main/entry.h"

namespace vellir {

// The program's job: loads "blinded.png", places it at (50, 50) on an opaque
// white canvas twice its width and height, and writes that as "blah.png".
// The arguments are not read.
void main(const Arguments& arguments);

}  // namespace vellir
