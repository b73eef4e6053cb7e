// "hold EVENT" starts a child through the tests' runProcess and waits for it,
// as a test program waits for the program under test; that child, "hang
// EVENT", sets the named event once it runs and never ends, as a hung program
// would not.

#include <windows.h>

#include <cstring>

#include "support/process.h"

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "hang") == 0) {
        const HANDLE running = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
        if (running == nullptr || !::SetEvent(running)) {
            return 1;
        }
        ::Sleep(INFINITE);
    }
    if (argc == 3 && std::strcmp(argv[1], "hold") == 0) {
        char self[MAX_PATH];
        if (::GetModuleFileNameA(nullptr, self, MAX_PATH) == 0) {
            return 1;
        }
        return vellir::testing::runProcess(self, {"hang", argv[2]}).status;
    }
    return 2;
}
