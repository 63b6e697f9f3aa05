#include "cli/windows_stop_events.h"

#include <windows.h>

namespace veltrane::cli {

namespace {

volatile std::sig_atomic_t* g_flag = nullptr;
HANDLE g_ended = nullptr;  // manual-reset event, set once the command has ended
volatile LONG g_exitCode = 0;

void requestStop() {
    if (g_flag != nullptr) *g_flag = 1;
}

// Holds the system's end of the program back until the command has ended, then ends it with
// the command's own exit code before the system can end it with another.
void waitForTheCommand() {
    if (g_ended != nullptr && WaitForSingleObject(g_ended, kMostHeldBackMs) == WAIT_OBJECT_0) {
        ExitProcess(static_cast<UINT>(g_exitCode));
    }
}

// Runs on a thread the system starts for each event.
BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        requestStop();
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The system ends the program when this returns.
        requestStop();
        waitForTheCommand();
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CALLBACK onSessionMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_QUERYENDSESSION:
        // Stopping starts now: the session may end the program soon after it agrees.
        requestStop();
        ShutdownBlockReasonCreate(window,
                                  L"veltrane-cli is leaving the drive as it was (test mode "
                                  L"off, the old gains back)");
        return TRUE;
    case WM_ENDSESSION:
        if (wParam != 0) {
            // The program may be ended as soon as this returns.
            requestStop();
            waitForTheCommand();
        }
        ShutdownBlockReasonDestroy(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

DWORD WINAPI sessionWindowThread(LPVOID) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = onSessionMessage;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VeltraneCliSession";
    RegisterClassW(&windowClass);
    // Top-level and never shown: a message-only window hears nothing of the session's end.
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"veltrane-cli", WS_OVERLAPPED, 0,
                                  0, 0, 0, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace

void catchWindowsStopEvents(volatile std::sig_atomic_t& flag) {
    if (g_flag != nullptr) return;
    g_flag = &flag;
    g_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    HANDLE thread = CreateThread(nullptr, 0, sessionWindowThread, nullptr, 0, nullptr);
    if (thread != nullptr) CloseHandle(thread);
}

void windowsCommandEnded(int exitCode) {
    g_exitCode = exitCode;
    if (g_ended != nullptr) SetEvent(g_ended);
}

}  // namespace veltrane::cli
