// veltrane-session-end-probe: logs which of the events that end a console program reach it,
// the way veltrane-cli listens for them: a console control handler, and a hidden top-level
// window on a thread of its own for the session's end (a console program that uses windows
// gets no CTRL_LOGOFF_EVENT or CTRL_SHUTDOWN_EVENT on its handler; a message-only window is
// not among the windows the session's end is sent to).
//
//   veltrane-session-end-probe LOGFILE [SECONDS] [HANDLER_MS]
//
// Each line of LOGFILE is written as it happens: "<ms since start> <what>". The program says
// "ready" on standard error once the window exists, and ends by itself after SECONDS
// (default 60) with exit code 0. A control event or WM_ENDSESSION is held HANDLER_MS
// (default 1000) before it is answered, as a safe stop would hold it, to see whether the
// system waits for it; CTRL_C_EVENT and CTRL_BREAK_EVENT then end the program with exit
// code 3, the others with 4 once the handler returns.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

HANDLE g_log = INVALID_HANDLE_VALUE;
ULONGLONG g_start = 0;
DWORD g_handlerMs = 1000;
HANDLE g_stop = nullptr;
volatile LONG g_exitCode = 0;

void logLine(const std::string& what) {
    const std::string line = std::to_string(GetTickCount64() - g_start) + " " + what + "\r\n";
    DWORD written = 0;
    WriteFile(g_log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

const char* eventName(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT: return "CTRL_C_EVENT";
        case CTRL_BREAK_EVENT: return "CTRL_BREAK_EVENT";
        case CTRL_CLOSE_EVENT: return "CTRL_CLOSE_EVENT";
        case CTRL_LOGOFF_EVENT: return "CTRL_LOGOFF_EVENT";
        case CTRL_SHUTDOWN_EVENT: return "CTRL_SHUTDOWN_EVENT";
    }
    return "unknown event";
}

BOOL WINAPI onControl(DWORD event) {
    logLine(std::string("control ") + eventName(event) + " on thread " +
            std::to_string(GetCurrentThreadId()));
    Sleep(g_handlerMs);
    logLine(std::string("control ") + eventName(event) + " handled");
    InterlockedExchange(&g_exitCode, event <= CTRL_BREAK_EVENT ? 3 : 4);
    SetEvent(g_stop);
    return TRUE;
}

std::string hexWord(ULONG_PTR value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_QUERYENDSESSION:
            logLine("WM_QUERYENDSESSION lParam " + hexWord(static_cast<ULONG_PTR>(lParam)));
            return TRUE;
        case WM_ENDSESSION:
            logLine("WM_ENDSESSION wParam " + hexWord(wParam) + " lParam " +
                    hexWord(static_cast<ULONG_PTR>(lParam)));
            if (wParam) {
                Sleep(g_handlerMs);
                logLine("WM_ENDSESSION handled");
                InterlockedExchange(&g_exitCode, 4);
                SetEvent(g_stop);
            }
            return 0;
        case WM_CLOSE:
            logLine("WM_CLOSE");
            return 0;
        case WM_POWERBROADCAST:
            logLine("WM_POWERBROADCAST " + hexWord(wParam));
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

DWORD WINAPI windowThread(void* ready) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VeltraneSessionEndProbe";
    RegisterClassW(&windowClass);
    // Top-level and never shown: the session's end goes to every top-level window.
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"veltrane probe", 0, 0,
                                        0, 0, 0, nullptr, nullptr, windowClass.hInstance,
                                        nullptr);
    logLine(window ? "window " + hexWord(reinterpret_cast<ULONG_PTR>(window)) + " on thread " +
                         std::to_string(GetCurrentThreadId())
                   : "no window: error " + std::to_string(GetLastError()));
    SetEvent(static_cast<HANDLE>(ready));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: veltrane-session-end-probe LOGFILE [SECONDS] [HANDLER_MS]\n");
        return 2;
    }
    const DWORD seconds = argc > 2 ? static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) : 60;
    if (argc > 3) g_handlerMs = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10));
    g_start = GetTickCount64();
    g_log = CreateFileW(argv[1], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (g_log == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot open the log: error %lu\n", GetLastError());
        return 2;
    }
    g_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    logLine("start, process " + std::to_string(GetCurrentProcessId()) + ", console window " +
            hexWord(reinterpret_cast<ULONG_PTR>(GetConsoleWindow())));
    // Ctrl+C may have been switched off by whoever started this program; the probe wants to
    // see it.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(onControl, TRUE);
    const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CreateThread(nullptr, 0, windowThread, ready, 0, nullptr);
    WaitForSingleObject(ready, 10000);
    std::fprintf(stderr, "ready\n");
    std::fflush(stderr);
    const DWORD waited = WaitForSingleObject(g_stop, seconds * 1000);
    logLine(waited == WAIT_OBJECT_0 ? "exit " + std::to_string(g_exitCode) : "time is up");
    return waited == WAIT_OBJECT_0 ? static_cast<int>(g_exitCode) : 0;
}
