/*
 * Runs loadPngEntryPoints before the main sequence, both under runProgram's handler.
 */
#include "libpng/png_entry_points.h"
#include "main/entry.h"
#include "main/main_sequence.h"

int main(int argc, char** argv)
{
    return vellir::runProgram(argc, argv, {vellir::loadPngEntryPoints}, vellir::main);
}
