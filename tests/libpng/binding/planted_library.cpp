// A libpng.dll as someone else might leave it in a folder of downloads: its
// code runs as soon as a process loads it, and leaves a file in the working
// directory as its trace. It exports nothing, since binding never matters to
// such a library: by then its code has run.

#include <cstdio>

extern "C" int __stdcall DllMain(void* module, unsigned long reason, void* reserved);

extern "C" int __stdcall DllMain(void*, unsigned long reason, void*)
{
    constexpr unsigned long processAttach = 1;
    if (reason == processAttach) {
        if (std::FILE* const trace = std::fopen(VELLIR_PLANTED_TRACE, "w")) {
            std::fclose(trace);
        }
    }
    return 1;
}
