// The libpng functions the program binds at start-up, in table order: the one
// list from which the tables' members, their binding, the binding tests' names
// and the build's lists of bound names (cmake/PngBoundFunctions.cmake) are made.
// Include it after defining VELLIR_PNG_ENTRY(name) for the required entries,
// VELLIR_PNG_OPTIONAL_ENTRY(name) for the optional ones, or both; it
// undefines them again.
//
// A VELLIR_PNG_ENTRY is required: a library that lacks any of them fails at
// start-up, before an image is touched. Those marked "Contract:" are never
// called by the codec and are bound all the same, because the program promises
// to run only against a libpng with the whole interface it was written for;
// each says why the codec does without it.
//
// The build reads this file as text: keep each entry alone on its line, in
// the form VELLIR_PNG_ENTRY(png_name) or VELLIR_PNG_OPTIONAL_ENTRY(png_name).

#if !defined(VELLIR_PNG_ENTRY) && !defined(VELLIR_PNG_OPTIONAL_ENTRY)
#error "define VELLIR_PNG_ENTRY(name), VELLIR_PNG_OPTIONAL_ENTRY(name) or both before including the entry list"
#endif
#ifndef VELLIR_PNG_ENTRY
#define VELLIR_PNG_ENTRY(name)
#endif
#ifndef VELLIR_PNG_OPTIONAL_ENTRY
#define VELLIR_PNG_OPTIONAL_ENTRY(name)
#endif

VELLIR_PNG_ENTRY(png_create_info_struct)
VELLIR_PNG_ENTRY(png_create_read_struct)
VELLIR_PNG_ENTRY(png_create_write_struct)
VELLIR_PNG_ENTRY(png_destroy_read_struct)
VELLIR_PNG_ENTRY(png_destroy_write_struct)
VELLIR_PNG_ENTRY(png_get_IHDR)
VELLIR_PNG_ENTRY(png_get_PLTE)
VELLIR_PNG_ENTRY(png_get_io_ptr)
// Contract: text chunks are skipped unread.
VELLIR_PNG_ENTRY(png_get_text)
VELLIR_PNG_ENTRY(png_get_rowbytes)
// Contract: the codec reads and writes through its own stream callbacks,
// never a C stdio FILE.
VELLIR_PNG_ENTRY(png_init_io)
// Contract: rows are read one at a time with png_read_row.
VELLIR_PNG_ENTRY(png_read_image)
VELLIR_PNG_ENTRY(png_read_info)
VELLIR_PNG_ENTRY(png_read_row)
VELLIR_PNG_ENTRY(png_set_IHDR)
// Contract: the converters unpack sub-byte samples themselves.
VELLIR_PNG_ENTRY(png_set_packing)
VELLIR_PNG_ENTRY(png_set_read_fn)
VELLIR_PNG_ENTRY(png_set_sig_bytes)
// Contract: the converters keep a 16-bit sample's high byte themselves.
VELLIR_PNG_ENTRY(png_set_strip_16)
// Contract: the writer writes no text chunk.
VELLIR_PNG_ENTRY(png_set_text)
VELLIR_PNG_ENTRY(png_set_write_fn)
VELLIR_PNG_ENTRY(png_sig_cmp)
// Contract: png_write_png writes the end chunk.
VELLIR_PNG_ENTRY(png_write_end)
// Contract: png_write_png writes the rows.
VELLIR_PNG_ENTRY(png_write_image)
// Contract: png_write_png writes the header chunks.
VELLIR_PNG_ENTRY(png_write_info)
// Contract: the writer's row copy is its own memory, since the table has no
// png_free to give libpng's back.
VELLIR_PNG_ENTRY(png_malloc)
VELLIR_PNG_ENTRY(png_set_rows)
VELLIR_PNG_ENTRY(png_write_png)

// Optional entries, looked up after the required ones: the codec uses each
// where the library has it and does without where it lacks it, and a missing
// one is no failure. This one has every ancillary chunk skipped unread rather
// than held whole at the length it declares.
VELLIR_PNG_OPTIONAL_ENTRY(png_set_keep_unknown_chunks)

#undef VELLIR_PNG_ENTRY
#undef VELLIR_PNG_OPTIONAL_ENTRY
