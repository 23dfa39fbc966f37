#!/bin/bash
# Checks the PE tables of a build's deliverables: the engine library exports exactly
# DoWinMain (and DoWinMainCFG in a build with the settings utility, whose launcher imports
# it) and the installer's two actions, undecorated; the launcher imports it from the library of its own bitness; no
# binary needs a compiler runtime DLL; the engine library does not import the system
# libraries that only some roles call (they are resolved at their first call).
set -u
objdump=$1 bin=$2 bits=$3 config=${4:-OFF}
dll=$bin/KV$bits.dll exe=$bin/KV$bits.EXE cfg=$bin/Kelvane$bits.EXE
fail=0
expected=$'DoWinMain\nKvCheckInstallSettings\nKvWriteInstallSettings'
[ "$config" = ON ] && expected=$'DoWinMain\nDoWinMainCFG\nKvCheckInstallSettings\nKvWriteInstallSettings'

exports=$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -E '^\s+\[ *[0-9]+\] ' | sed -E 's/^\s+\[ *[0-9]+\] //')
if [ "$exports" != "$expected" ]; then
    echo "KV$bits.dll exports: [$exports], expected exactly [$expected]"; fail=1
fi
if [ "$config" = ON ]; then
    cfgImports=$("$objdump" -p "$cfg" | sed -n "/DLL Name: KV$bits.dll/,/^$/p")
    if ! grep -qE '^\s+[0-9a-f]+\s+[0-9]+\s+DoWinMainCFG$' <<<"$cfgImports"; then
        echo "Kelvane$bits.EXE does not import DoWinMainCFG from KV$bits.dll:"; echo "$cfgImports"; fail=1
    fi
elif [ -e "$cfg" ]; then
    echo "Kelvane$bits.EXE is there in a build without the settings utility"; fail=1
fi
imports=$("$objdump" -p "$exe" | sed -n "/DLL Name: KV$bits.dll/,/^$/p")
if ! grep -qE '^\s+[0-9a-f]+\s+[0-9]+\s+DoWinMain$' <<<"$imports"; then
    echo "KV$bits.EXE does not import DoWinMain from KV$bits.dll:"; echo "$imports"; fail=1
fi
late='SHELL32|ole32|OLEAUT32|NETAPI32|USERENV|WTSAPI32|COMCTL32|COMDLG32'
loaded=$("$objdump" -p "$dll" | sed -nE 's/^\s+DLL Name: //p')
if grep -iqE "^($late)\.dll$" <<<"$loaded"; then
    echo "KV$bits.dll imports:" $loaded "; expected none of ${late//|/ }"; fail=1
fi
binaries=("$dll" "$exe")
[ "$config" = ON ] && binaries+=("$cfg")
for f in "${binaries[@]}"; do
    if "$objdump" -p "$f" | grep -iqE 'DLL Name: (libgcc|libstdc|libwinpthread)'; then
        echo "$(basename "$f") depends on a compiler runtime DLL"; fail=1
    fi
done
[ $fail -eq 0 ] && echo "PE tables of ${binaries[*]##*/} are as expected"
exit $fail
