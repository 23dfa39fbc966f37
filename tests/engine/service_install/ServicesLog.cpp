// Parsing Wine's trace of ReportEventW: a fixme line with the handle, type, category, id and
// string count, then one line per insertion string on the eventlog channel.
#include "ServicesLog.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int ServicesLog::Open()
{
    char szUnix[1024];
    DWORD n = GetEnvironmentVariableA("KV_SERVICES_LOG", szUnix, sizeof(szUnix));
    if (n == 0 || n >= sizeof(szUnix))
        return 0;
    path = L"Z:";
    for (const char* p = szUnix; *p; ++p)
        path += *p == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

long long ServicesLog::Mark()
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

namespace {

// L"text" as Wine's debugstr_w prints it, back to the text (ASCII and \\ escapes only).
std::wstring Unquote(const char* p)
{
    std::wstring text;
    const char* pStart = strstr(p, "L\"");
    if (!pStart)
        return text;
    for (p = pStart + 2; *p && *p != '"'; ++p) {
        if (*p == '\\' && p[1])
            ++p;
        text += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    }
    return text;
}

} // namespace

std::vector<TracedEvent> ServicesLog::EventsSince(long long nMark)
{
    std::vector<TracedEvent> events;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f)
        return events;
    _fseeki64(f, nMark, SEEK_SET);
    char szLine[4096];
    int nPending = 0;
    while (fgets(szLine, sizeof(szLine), f)) {
        const char* p = strstr(szLine, ":ReportEventW (");
        if (p && strstr(szLine, ":fixme:advapi:")) {
            unsigned long long uHandle = 0;
            unsigned wType = 0, wCategory = 0, nStrings = 0;
            unsigned long dwId = 0;
            char szSid[32];
            if (sscanf(p + 15, "%llx,0x%x,0x%x,0x%lx,%31[^,],0x%x", &uHandle, &wType, &wCategory, &dwId, szSid,
                       &nStrings) == 6) {
                TracedEvent e;
                e.dwId = dwId;
                e.wType = static_cast<WORD>(wType);
                events.push_back(e);
                nPending = static_cast<int>(nStrings);
            }
            continue;
        }
        if (nPending > 0 && strstr(szLine, ":eventlog:ReportEventW ") && !events.empty()) {
            events.back().strings.push_back(Unquote(szLine));
            --nPending;
        }
    }
    fclose(f);
    return events;
}
