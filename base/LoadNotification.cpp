// The Windows load notification. Loading and unloading the module do no work
// of its own: every reason is answered with success, and nothing else happens.
#if defined(_WIN32)

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

#endif
