// The Group Policy Object browser stand-in's script and records, shared by the stand-in
// (gpedit.dll in the test prefix's system directories) and the tests. Under kGpeditStandInRoot
// in the registry of the current user:
//   "Result"    REG_DWORD  HRESULT that BrowseForGPO returns (missing: S_OK)
//   "Path"      REG_SZ     directory path copied out on success
//   "Name"      REG_SZ     display name copied out on success
// and the stand-in records there:
//   "LastCall"  REG_SZ     "size=%u flags=0x%X title=%s ou=%s pathsize=%u namesize=%u type=%d hint=%d"
//   "Owner"     REG_QWORD  the owner window
//   "Calls"     REG_DWORD  calls so far
#pragma once

#define KV_GPEDIT_STANDIN_ROOT L"Software\\KelvaneTest\\GpeditStandIn"
