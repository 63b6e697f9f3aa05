// veltrane-console-event: runs a command line in this console and sends it a console control
// event, as a user's Ctrl+C or Ctrl+Break would; the command's exit code is this program's.
//
//   veltrane-console-event --break|--ctrl-c [--after-text TEXT]
//                          [--after-file-text FILE TEXT] [--after-ms N] [--timeout-ms N]
//                          -- PROGRAM [ARGUMENTS...]
//
// --break starts PROGRAM in a process group of its own and sends CTRL_BREAK_EVENT to that
// group; --ctrl-c starts it in this program's group and sends CTRL_C_EVENT to the console
// (this program ignores it with a handler of its own: the "ignore Ctrl+C" flag would be
// inherited, and a group started apart has Ctrl+C switched off). The event goes once TEXT
// has appeared on the command's standard error (passed on to this program's), or in FILE
// (such as the frame log of a simulated drive), or after N ms, whichever comes first. Lines
// on standard error say what happened:
//   console-event: sent CTRL_BREAK_EVENT to group 1234
//   console-event: exit code 1, 1480 ms after the event
// Exit code: the command's; 120 when the event could not be sent (the reason is said; the
// command is ended), 121 when the command did not end within --timeout-ms (default 60000)
// after the event, 122 for a usage error or a command that did not start.
//
// A program started from a Unix shell under Wine without a terminal has no console: this one
// then makes one (AllocConsole), since control events travel through a console.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

constexpr int kSendFailed = 120;
constexpr int kNoEnd = 121;
constexpr int kUsage = 122;

// Standard error of the command, read on a thread of its own and passed on.
struct ErrorPipe {
    HANDLE read = nullptr;
    HANDLE seen = nullptr;  // set once the text has appeared
    std::string text;
    std::string buffer;
};

DWORD WINAPI passOnErrors(void* context) {
    auto* pipe = static_cast<ErrorPipe*>(context);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    char bytes[4096];
    DWORD got = 0;
    while (ReadFile(pipe->read, bytes, sizeof bytes, &got, nullptr) && got > 0) {
        DWORD written = 0;
        WriteFile(err, bytes, got, &written, nullptr);
        if (!pipe->text.empty()) {
            pipe->buffer.append(bytes, got);
            if (pipe->buffer.find(pipe->text) != std::string::npos) SetEvent(pipe->seen);
            // Keep what a text cut across two reads needs.
            if (pipe->buffer.size() > 2 * pipe->text.size() + 4096) {
                pipe->buffer.erase(0, pipe->buffer.size() - pipe->text.size());
            }
        }
    }
    return 0;
}

// A file to watch for a text, looked at every 20 ms on a thread of its own.
struct WatchedFile {
    std::wstring path;
    std::string text;
    HANDLE seen = nullptr;
};

DWORD WINAPI watchFile(void* context) {
    auto* watched = static_cast<WatchedFile*>(context);
    for (;;) {
        const HANDLE file =
            CreateFileW(watched->path.c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            std::string contents;
            char bytes[65536];
            DWORD got = 0;
            while (ReadFile(file, bytes, sizeof bytes, &got, nullptr) && got > 0) {
                contents.append(bytes, got);
            }
            CloseHandle(file);
            if (contents.find(watched->text) != std::string::npos) {
                SetEvent(watched->seen);
                return 0;
            }
        }
        Sleep(20);
    }
}

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

BOOL WINAPI ignoreCtrlC(DWORD event) {
    return event == CTRL_C_EVENT ? TRUE : FALSE;
}

// One argument quoted for a Windows command line (the rules CommandLineToArgvW reads).
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
        else out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

void usage() {
    std::fprintf(stderr,
                 "usage: veltrane-console-event --break|--ctrl-c [--after-text TEXT] "
                 "[--after-ms N] [--timeout-ms N] -- PROGRAM [ARGUMENTS...]\n");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    DWORD event = 0;
    bool eventGiven = false;
    std::string afterText;
    WatchedFile watched;
    DWORD afterMs = INFINITE;
    DWORD timeoutMs = 60000;
    int first = argc;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--") {
            first = i + 1;
            break;
        }
        if (arg == L"--break" || arg == L"--ctrl-c") {
            event = arg == L"--break" ? CTRL_BREAK_EVENT : CTRL_C_EVENT;
            eventGiven = true;
        } else if (arg == L"--after-text" && i + 1 < argc) {
            afterText = utf8(argv[++i]);
        } else if (arg == L"--after-file-text" && i + 2 < argc) {
            watched.path = argv[++i];
            watched.text = utf8(argv[++i]);
        } else if (arg == L"--after-ms" && i + 1 < argc) {
            afterMs = static_cast<DWORD>(std::wcstoul(argv[++i], nullptr, 10));
        } else if (arg == L"--timeout-ms" && i + 1 < argc) {
            timeoutMs = static_cast<DWORD>(std::wcstoul(argv[++i], nullptr, 10));
        } else {
            usage();
            return kUsage;
        }
    }
    if (!eventGiven || first >= argc ||
        (afterText.empty() && watched.text.empty() && afterMs == INFINITE)) {
        usage();
        return kUsage;
    }

    if (GetConsoleWindow() == nullptr) {
        // No console of its own (Wine gives a program started without a terminal a stand-in
        // that takes no control events): a new one, keeping the standard handles given.
        const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
        FreeConsole();
        if (!AllocConsole()) {
            std::fprintf(stderr, "console-event: no console: error %lu\n", GetLastError());
        }
        SetStdHandle(STD_INPUT_HANDLE, in);
        SetStdHandle(STD_OUTPUT_HANDLE, out);
        SetStdHandle(STD_ERROR_HANDLE, err);
    }
    SetConsoleCtrlHandler(ignoreCtrlC, TRUE);

    std::wstring commandLine;
    for (int i = first; i < argc; ++i) {
        if (!commandLine.empty()) commandLine += L' ';
        commandLine += quoted(argv[i]);
    }

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    ErrorPipe pipe;
    HANDLE errWrite = nullptr;
    if (!CreatePipe(&pipe.read, &errWrite, &inherit, 0)) {
        std::fprintf(stderr, "console-event: no pipe: error %lu\n", GetLastError());
        return kUsage;
    }
    SetHandleInformation(pipe.read, HANDLE_FLAG_INHERIT, 0);
    pipe.text = afterText;
    pipe.seen = CreateEventW(nullptr, TRUE, FALSE, nullptr);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = errWrite;
    PROCESS_INFORMATION child{};
    const DWORD flags = event == CTRL_BREAK_EVENT ? CREATE_NEW_PROCESS_GROUP : 0;
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
                        nullptr, &startup, &child)) {
        std::fprintf(stderr, "console-event: cannot start the command: error %lu\n",
                     GetLastError());
        return kUsage;
    }
    CloseHandle(errWrite);
    const HANDLE reader = CreateThread(nullptr, 0, passOnErrors, &pipe, 0, nullptr);

    // A text, the time, or the command's end, whichever comes first.
    watched.seen = pipe.seen;
    if (!watched.text.empty()) CreateThread(nullptr, 0, watchFile, &watched, 0, nullptr);
    const HANDLE waits[] = {child.hProcess, pipe.seen};
    const DWORD waited = WaitForMultipleObjects(2, waits, FALSE, afterMs);
    DWORD code = 0;
    if (waited == WAIT_OBJECT_0) {
        GetExitCodeProcess(child.hProcess, &code);
        std::fprintf(stderr, "console-event: the command ended (exit code %lu) before the "
                             "event was sent\n", code);
        WaitForSingleObject(reader, 5000);
        return static_cast<int>(code);
    }

    const char* const name = event == CTRL_BREAK_EVENT ? "CTRL_BREAK_EVENT" : "CTRL_C_EVENT";
    const DWORD group = event == CTRL_BREAK_EVENT ? child.dwProcessId : 0;
    const ULONGLONG sentAt = GetTickCount64();
    if (!GenerateConsoleCtrlEvent(event, group)) {
        const DWORD error = GetLastError();
        std::fprintf(stderr, "console-event: GenerateConsoleCtrlEvent(%s, %lu) failed: error %lu\n",
                     name, group, error);
        TerminateProcess(child.hProcess, kSendFailed);
        WaitForSingleObject(child.hProcess, 5000);
        return kSendFailed;
    }
    std::fprintf(stderr, "console-event: sent %s to group %lu\n", name, group);
    if (WaitForSingleObject(child.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "console-event: the command had not ended %lu ms after the event\n",
                     timeoutMs);
        TerminateProcess(child.hProcess, kNoEnd);
        WaitForSingleObject(child.hProcess, 5000);
        return kNoEnd;
    }
    const ULONGLONG endedAt = GetTickCount64();
    GetExitCodeProcess(child.hProcess, &code);
    WaitForSingleObject(reader, 5000);
    std::fprintf(stderr, "console-event: exit code %lu, %llu ms after the event\n", code,
                 endedAt - sentAt);
    return static_cast<int>(code);
}
