// The message box of an XML document that could not be parsed or taken as written.
#include "toolkit/XmlErrorMsg.h"
#include "foundation/XmlTreeRes.h"
#include "toolkit/Msg.h"
#include "toolkit/StringId.h"
#include <stdio.h>

namespace {

bool IsContentFault(int nStringId)
{
    return nStringId >= IDS_XML_BAD_NUMBER && nStringId <= IDS_XML_UNKNOWN_ENCODING;
}

std::wstring Loaded(int nStringId)
{
    wchar_t sz[512] = L"";
    LoadStringById(-nStringId, sz, 512);
    return sz;
}

} // namespace

std::wstring FormatXmlParseError(const XmlParseError& error)
{
    if (!error.nStringId)
        return std::wstring();
    if (error.nStringId == IDS_XML_NO_DATA)
        return Loaded(IDS_XML_NO_DATA);
    wchar_t sz[1024] = L"";
    if (IsContentFault(error.nStringId)) {
        wchar_t szFault[512] = L"";
        _snwprintf(szFault, 511, Loaded(error.nStringId).c_str(), error.szName);
        _snwprintf(sz, 1023, Loaded(IDS_XML_CONTENT_ERROR).c_str(), static_cast<int>(error.nLine), szFault);
    } else {
        _snwprintf(sz, 1023, Loaded(IDS_XML_PARSE_ERROR).c_str(), static_cast<int>(error.nLine),
                   Loaded(error.nStringId).c_str(), error.szAt);
    }
    return sz;
}

int MsgXmlParseError(HWND hOwner, const XmlParseError& error)
{
    std::wstring text = FormatXmlParseError(error);
    if (text.empty())
        return 0;
    return MsgFmt(hOwner, MB_ICONHAND, L"%s", text.c_str());
}
