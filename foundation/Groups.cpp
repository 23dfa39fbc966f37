// Group queries of user accounts (network layer), behind a replaceable source.
#include "foundation/Groups.h"
#include "foundation/SystemApi.h"
#include "foundation/StrList.h"
#include <lm.h>
#include <wchar.h>

namespace {

class NetGroupSource : public GroupSource {
public:
    int QueryLocalGroups(StrList& list, const wchar_t* pszUser, const wchar_t* pszServer) override
    {
        LPBYTE pBuf = nullptr;
        DWORD dwRead = 0, dwTotal = 0;
        NET_API_STATUS st = SystemApi::NetUserGetLocalGroups(pszServer, pszUser, 0, LG_INCLUDE_INDIRECT, &pBuf,
                                                  MAX_PREFERRED_LENGTH, &dwRead, &dwTotal);
        return Collect(list, st, pBuf, dwRead, reinterpret_cast<LOCALGROUP_USERS_INFO_0*>(pBuf));
    }

    int QueryGlobalGroups(StrList& list, const wchar_t* pszUser, const wchar_t* pszServer) override
    {
        LPBYTE pBuf = nullptr;
        DWORD dwRead = 0, dwTotal = 0;
        NET_API_STATUS st = SystemApi::NetUserGetGroups(pszServer, pszUser, 0, &pBuf, MAX_PREFERRED_LENGTH, &dwRead, &dwTotal);
        return Collect(list, st, pBuf, dwRead, reinterpret_cast<GROUP_USERS_INFO_0*>(pBuf));
    }

    int QueryAnyDCName(const wchar_t* pszDomain, wchar_t* pszDC, int nDCChars) override
    {
        LPBYTE pBuf = nullptr;
        NET_API_STATUS st = SystemApi::NetGetAnyDCName(nullptr, pszDomain, &pBuf);
        if (st != NERR_Success) {
            if (pBuf)
                SystemApi::NetApiBufferFree(pBuf);
            SetLastError(st);
            return 0;
        }
        int bOk = 0;
        if (pBuf) {
            const wchar_t* pszName = reinterpret_cast<const wchar_t*>(pBuf);
            if (*pszName && wcslen(pszName) < static_cast<size_t>(nDCChars)) {
                wcscpy(pszDC, pszName);
                bOk = 1;
            }
            SystemApi::NetApiBufferFree(pBuf);
        }
        if (!bOk)
            SetLastError(ERROR_NO_SUCH_DOMAIN);
        return bOk;
    }

private:
    template <typename Info>
    static int Collect(StrList& list, NET_API_STATUS st, LPBYTE pBuf, DWORD dwRead, const Info* pInfo)
    {
        if (st != NERR_Success) {
            if (pBuf)
                SystemApi::NetApiBufferFree(pBuf);
            SetLastError(st);
            return 0;
        }
        if (!pBuf)
            return 1;
        int bOk = 1;
        for (DWORD i = 0; i < dwRead && bOk; ++i)
            bOk = list.Add(NameOf(pInfo[i]));
        SystemApi::NetApiBufferFree(pBuf);
        if (!bOk)
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return bOk;
    }

    static const wchar_t* NameOf(const LOCALGROUP_USERS_INFO_0& info) { return info.lgrui0_name; }
    static const wchar_t* NameOf(const GROUP_USERS_INFO_0& info) { return info.grui0_name; }
};

NetGroupSource netSource;
GroupSource* pCurrentSource = nullptr;

// Empties the list again when the query failed: a failure reads as no group at all.
int Finish(StrList& list, int bOk)
{
    if (!bOk) {
        DWORD dwError = GetLastError();
        list.RemoveAll();
        SetLastError(dwError);
    }
    return bOk;
}

} // namespace

GroupSource& GroupSource::Current()
{
    return pCurrentSource ? *pCurrentSource : static_cast<GroupSource&>(netSource);
}

GroupSource* GroupSource::SetCurrent(GroupSource* pSource)
{
    GroupSource* pBefore = &Current();
    pCurrentSource = pSource;
    return pBefore;
}

int GetUserLocalGroups(StrList& list, const wchar_t* pszUser, const wchar_t* pszServer)
{
    list.RemoveAll();
    return Finish(list, GroupSource::Current().QueryLocalGroups(list, pszUser, pszServer));
}

int GetUserGroups(StrList& list, const wchar_t* pszUser, const wchar_t* pszServer)
{
    list.RemoveAll();
    return Finish(list, GroupSource::Current().QueryGlobalGroups(list, pszUser, pszServer));
}

int GetAnyDCName(const wchar_t* pszDomain, wchar_t* pszDC, int nDCChars)
{
    if (!pszDC || nDCChars <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    pszDC[0] = L'\0';
    int bOk = GroupSource::Current().QueryAnyDCName(pszDomain, pszDC, nDCChars);
    if (!bOk)
        pszDC[0] = L'\0';
    return bOk;
}
