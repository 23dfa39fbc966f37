// Group Policy Objects through IGroupPolicyObject.
#include "engine/settings/GPObj.h"
#include "foundation/SystemApi.h"
#include "foundation/StrList.h"
#include <objbase.h>
#include <gpedit.h>
#include <stdio.h>
#include <string>
#include <wchar.h>

const wchar_t* const GPObj::pszPolicySubKey = L"SOFTWARE\\Policies\\Tessaro\\Kelvane";

namespace {

const CLSID kClsidGroupPolicyObject = {0xEA502722, 0xA23D, 0x11D1, {0xA7, 0xD3, 0x00, 0x00, 0xF8, 0x75, 0x71, 0xE3}};
const IID kIidGroupPolicyObject = {0xEA502723, 0xA23D, 0x11D1, {0xA7, 0xD3, 0x00, 0x00, 0xF8, 0x75, 0x71, 0xE3}};
GUID kRegistryExtension = {0x35378EAC, 0x683F, 0x11D2, {0xA8, 0x9A, 0x00, 0xC0, 0x4F, 0xBB, 0xCF, 0xA2}};
GUID kToolGuid = {0x0F6B957E, 0x509E, 0x11D1, {0xA7, 0xCC, 0x00, 0x00, 0xF8, 0x75, 0x71, 0xE3}};

const wchar_t kDelVals[] = L"**delvals.";
const int kDelNameChars = 16384;
const int kEntryChars = 256;  // list entries: 255 characters and the terminator

} // namespace

GPObj::~GPObj()
{
    Release();
}

void GPObj::Release()
{
    policy.key.Close();
    keySection.Close();
    if (pGPO) {
        pGPO->Release();
        pGPO = nullptr;
    }
}

int GPObj::Open(const wchar_t* pszPath, int nScope, int bCreate)
{
    Release();
    hrLast = 0;
    if (!pszPath || !*pszPath) {
        hrLast = E_INVALIDARG;
        return 0;
    }
    void* pv = nullptr;
    hrLast = SystemApi::CoCreateInstance(kClsidGroupPolicyObject, nullptr, CLSCTX_INPROC_SERVER, kIidGroupPolicyObject, &pv);
    if (FAILED(hrLast) || !pv) {
        if (SUCCEEDED(hrLast))
            hrLast = E_NOINTERFACE;
        return 0;
    }
    pGPO = static_cast<IGroupPolicyObject*>(pv);
    std::wstring strPath(pszPath);
    hrLast = pGPO->OpenDSGPO(&strPath[0], GPO_OPEN_LOAD_REGISTRY);
    if (FAILED(hrLast)) {
        Release();
        return 0;
    }
    GROUP_POLICY_OBJECT_TYPE type = GPOTypeLocal;
    hrLast = pGPO->GetType(&type);
    if (FAILED(hrLast) || type != GPOTypeDS) {
        if (SUCCEEDED(hrLast))
            hrLast = 0;
        Release();
        return 0;
    }
    HKEY hSection = nullptr;
    hrLast = pGPO->GetRegistryKey(nScope == ScopeMachine ? GPO_SECTION_MACHINE : GPO_SECTION_USER, &hSection);
    if (FAILED(hrLast) || !hSection) {
        Release();
        return 0;
    }
    keySection.hKey = hSection;
    HKEY hPolicy = RegKey::OpenKey(hSection, pszPolicySubKey, bCreate);
    if (hPolicy) {
        policy.key.hKey = hPolicy;
    } else if (bCreate) {
        DWORD dwError = GetLastError();
        hrLast = HRESULT_FROM_WIN32(dwError ? dwError : ERROR_CANTWRITE);
        Release();
        return 0;
    }
    return 1;
}

int GPObj::Save(int nScope)
{
    if (!pGPO) {
        hrLast = E_UNEXPECTED;
        return 0;
    }
    hrLast = pGPO->Save(nScope == ScopeMachine ? TRUE : FALSE, TRUE, &kRegistryExtension, &kToolGuid);
    return SUCCEEDED(hrLast) ? 1 : 0;
}

namespace {

int CopyName(HRESULT hr, wchar_t* pszBuf, int nChars)
{
    if (FAILED(hr)) {
        pszBuf[0] = 0;
        return 0;
    }
    pszBuf[nChars - 1] = 0;
    return pszBuf[0] != 0;
}

} // namespace

int GPObj::GetName(wchar_t* pszBuf, int nChars)
{
    if (!pszBuf || nChars <= 0)
        return 0;
    pszBuf[0] = 0;
    return pGPO ? CopyName(pGPO->GetName(pszBuf, nChars), pszBuf, nChars) : 0;
}

int GPObj::GetDisplayName(wchar_t* pszBuf, int nChars)
{
    if (!pszBuf || nChars <= 0)
        return 0;
    pszBuf[0] = 0;
    return pGPO ? CopyName(pGPO->GetDisplayName(pszBuf, nChars), pszBuf, nChars) : 0;
}

void GPObj::MakeDelName(const wchar_t* pszName, wchar_t* pszOut, int nChars)
{
    _snwprintf(pszOut, static_cast<size_t>(nChars), L"**del.%s", pszName ? pszName : L"");
    pszOut[nChars - 1] = 0;
}

int GPObj::GetInt(const wchar_t* pszName)
{
    if (!HasPolicyKey())
        return -1;
    int n = policy.GetInt(pszName, Policy::ScopeMachine);
    if (n != -1)
        return n;
    std::wstring strDel(kDelNameChars, L'\0');
    MakeDelName(pszName, &strDel[0], kDelNameChars);
    return policy.GetInt(strDel.c_str(), Policy::ScopeMachine);
}

int GPObj::HasInt(const wchar_t* pszName)
{
    return HasPolicyKey() && policy.GetInt(pszName, Policy::ScopeMachine) != -1;
}

// A policy value is stored under its own name when configured, else under its "delete"
// name; the other of the two goes. Returns the name to write (strDel holds the delete name).
const wchar_t* GPObj::NameToWrite(const wchar_t* pszName, int bConfigured, std::wstring& strDel)
{
    strDel.assign(kDelNameChars, L'\0');
    MakeDelName(pszName, &strDel[0], kDelNameChars);
    strDel.resize(wcslen(strDel.c_str()));
    policy.key.DelValue(bConfigured ? strDel.c_str() : pszName);
    return bConfigured ? pszName : strDel.c_str();
}

int GPObj::SetInt(int n, const wchar_t* pszName, int bConfigured)
{
    if (!HasPolicyKey())
        return 0;
    std::wstring strDel;
    return policy.SetInt(n, NameToWrite(pszName, bConfigured, strDel), Policy::ScopeMachine);
}

int GPObj::GetStr(wchar_t* pszBuf, int nChars, const wchar_t* pszName)
{
    if (!pszBuf || nChars <= 0)
        return 0;
    pszBuf[0] = 0;
    if (!HasPolicyKey())
        return 0;
    const wchar_t* pszRead = pszName;
    std::wstring strDel(kDelNameChars, L'\0');
    DWORD cb = 0;
    if (RegQueryValueExW(policy.key.hKey, pszName, nullptr, nullptr, nullptr, &cb) != ERROR_SUCCESS) {
        MakeDelName(pszName, &strDel[0], kDelNameChars);
        pszRead = strDel.c_str();
        if (RegQueryValueExW(policy.key.hKey, pszRead, nullptr, nullptr, nullptr, &cb) != ERROR_SUCCESS)
            return 0;
    }
    // A text that does not fit is not cut: it reads as empty.
    if (cb > static_cast<DWORD>(nChars) * sizeof(wchar_t))
        return 0;
    policy.key.GetStr(pszRead, pszBuf, nChars, nullptr);
    return pszBuf[0] != 0;
}

int GPObj::SetStr(const wchar_t* pszText, const wchar_t* pszName, int bConfigured)
{
    if (!HasPolicyKey())
        return 0;
    std::wstring strDel;
    return policy.key.PutStr(NameToWrite(pszName, bConfigured, strDel), pszText, 1);
}

int GPObj::GetStrList(StrList& list, const wchar_t* pszListName)
{
    list.RemoveAll();
    if (!HasPolicyKey())
        return 0;
    RegKey sub(RegKey::OpenKey(policy.key.hKey, pszListName, 0));
    if (!sub.IsOpen())
        return 0;
    DWORD dwType = REG_NONE;
    if (RegQueryValueExW(sub.hKey, L"1", nullptr, &dwType, nullptr, nullptr) == ERROR_SUCCESS && dwType != REG_NONE) {
        policy.GetStrList(list, pszListName, Policy::ScopeMachine);
        return 1;
    }
    DWORD cb = 0;
    if (RegQueryValueExW(sub.hKey, kDelVals, nullptr, nullptr, nullptr, &cb) != ERROR_SUCCESS || cb < sizeof(wchar_t))
        return 1;
    std::wstring strAll(cb / sizeof(wchar_t) + 1, L'\0');
    DWORD cbRead = cb;
    if (RegQueryValueExW(sub.hKey, kDelVals, nullptr, nullptr, reinterpret_cast<BYTE*>(&strAll[0]), &cbRead) != ERROR_SUCCESS)
        return 1;
    strAll.resize(wcslen(strAll.c_str()));
    size_t nStart = 0;
    while (nStart <= strAll.size()) {
        size_t nBar = strAll.find(L'|', nStart);
        if (nBar == std::wstring::npos)
            nBar = strAll.size();
        if (nBar > nStart && nBar - nStart < static_cast<size_t>(kEntryChars))
            list.Add(strAll.substr(nStart, nBar - nStart).c_str());
        nStart = nBar + 1;
    }
    return 1;
}

int GPObj::SetStrList(const StrList& list, const wchar_t* pszListName, int bConfigured)
{
    if (!HasPolicyKey())
        return 0;
    RegKey sub(RegKey::OpenKey(policy.key.hKey, pszListName, 1));
    if (!sub.IsOpen())
        return 0;
    sub.DelAll();
    if (!bConfigured) {
        std::wstring strAll;
        for (const CSListNode* p = list.GetHead(); p; p = p->pNext) {
            if (p != list.GetHead())
                strAll += L'|';
            strAll += StrList::GetStr(p);
        }
        return sub.PutStr(kDelVals, strAll.c_str(), 0);
    }
    if (!sub.PutStr(kDelVals, L"", 0))
        return 0;
    return Policy::PutNumberedEntries(sub, list);
}
