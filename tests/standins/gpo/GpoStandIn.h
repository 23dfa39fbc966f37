// Layout of the Group Policy Object stand-in's registry state, shared by the stand-in and
// the tests that drive it. Each GPO is a subkey of kGpoStandInRoot named after the GPO:
//   "Path"        REG_SZ   the directory-service path that opens it
//   "DisplayName" REG_SZ
//   "Type"        REG_DWORD GPO type reported (missing: 2, a directory-service GPO)
//   "FailOpen"    REG_DWORD HRESULT that OpenDSGPO returns instead of success
//   "FailKey"     REG_DWORD HRESULT that GetRegistryKey returns instead of success
//   "FailSave"    REG_DWORD HRESULT that Save returns instead of success
//   "SaveCount"   REG_DWORD calls of Save so far (failed ones included)
//   "LastSave"    REG_SZ   "machine=%d add=%d ext=%s tool=%s" of the last Save
//   subkeys "Machine" and "User": the registry of the two sections.
//   subkey "AtOpen": the two sections as the last open with the registry found them; a
//                  failed Save puts them back, as a real GPO drops what was not saved.
#pragma once

#define KV_GPO_STANDIN_ROOT L"Software\\KelvaneTest\\GpoStandIn"
