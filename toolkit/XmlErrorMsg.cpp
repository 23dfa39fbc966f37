// The message box of an XML document that could not be parsed.
#include "toolkit/XmlErrorMsg.h"
#include "foundation/XmlTreeRes.h"
#include "toolkit/Msg.h"
#include "toolkit/StringId.h"

int MsgXmlParseError(HWND hOwner, const XmlParseError& error)
{
    if (!error.nStringId)
        return 0;
    if (error.nStringId == IDS_XML_NO_DATA)
        return MsgFmt(hOwner, MB_ICONHAND, StringIdArg(-IDS_XML_NO_DATA));
    wchar_t szError[256];
    LoadStringById(-error.nStringId, szError, 256);
    return MsgFmt(hOwner, MB_ICONHAND, StringIdArg(-IDS_XML_PARSE_ERROR), static_cast<int>(error.nLine), szError,
                  error.szAt);
}
