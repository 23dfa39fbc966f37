#!/bin/bash
# Installs, upgrades and removes the real Kelvane package with the real msiexec of the test
# prefix and checks what Windows then holds: the service, the event source, the files, the
# Start menu shortcut and the settings.
# usage: msi-test.sh install|upgrade|rollback|bitness|properties RUN LOADER BITS MSI NEWER_MSI NEWER_LICENSE PROBE BIN
#        WITH_UTILITY [OTHER_MSI]
#   RUN      the rig's wine-run.sh        LOADER  the Wine loader of this bitness
#   MSI      the package of the build     NEWER_MSI, NEWER_LICENSE  a package of a higher
#   PROBE    kvpkg_probe.exe                       version with another License.rtf
#   BIN      the build's bin folder (the deliverables the package must hold)
#   WITH_UTILITY  yes when the build makes the settings utility: the packages must then
#            install it and its Start menu shortcut
#   OTHER_MSI the other bitness's package (bitness)
# The test packages lie beside NEWER_MSI: Kelvane-ARCH-fail-ACTION.msi, which fail right
# after that deferred action (rollback), and in the 32-bit build Kelvane-x86-on64.msi, which
# installs on 64-bit Windows (bitness). The test prefix is 64-bit Windows, where the 32-bit
# package refuses to install: the 32-bit build's other modes get packages built to install
# there (MSI is then Kelvane-x86-on64.msi, and so are the newer and the failing ones).
set -u
mode=$1 run=$2 loader=$3 bits=$4 msi=$5 newer=$6 newer_license=$7 probe=$8 bin=$9 with_utility=${10}
other_msi=${11:-}
tests_dir=$(dirname "$newer")
arch=x64; [ "$bits" = 32 ] && arch=x86
fail_load=$tests_dir/Kelvane-$arch-fail-load.msi
fail_end=$tests_dir/Kelvane-$arch-fail-endmonitoring.msi
fail_unload=$tests_dir/Kelvane-$arch-fail-unload.msi
newer_fail_load=$tests_dir/Kelvane-$arch-newer-fail-load.msi
on64=$tests_dir/Kelvane-x86-on64.msi
if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX" ]; then
    echo "msi-test.sh: no Wine prefix; run the tests through scripts/test.sh" >&2
    exit 2
fi
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
w() { "$run" "$loader" "$@" 2>/dev/null | tr -d '\r'; }
winpath() { "$run" "$loader" winepath.exe -w "$1" 2>/dev/null | tr -d '\r'; }

if [ "$bits" = 64 ]; then
    folder_win='C:\Program Files\Kelvane' folder="$WINEPREFIX/drive_c/Program Files/Kelvane"
else
    folder_win='C:\Program Files (x86)\Kelvane' folder="$WINEPREFIX/drive_c/Program Files (x86)/Kelvane"
fi
host="KV$bits.EXE" engine="KV$bits.dll" hook="KVH$bits.DLL" utility="Kelvane$bits.EXE"
product='HKLM\SOFTWARE\Tessaro\Kelvane'
source_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Kelvane'
logs=$(mktemp -d "${TMPDIR:-/tmp}/kv-msi.XXXXXX")
trap 'rm -rf "$logs"' EXIT

# msiexec with a verbose log; the trace of the processes it starts goes to $logs/NAME.trace.
msiexec() {
    local name=$1; shift
    WINEDEBUG=trace+process "$run" "$loader" msiexec.exe "$@" /qn /l*v "$(winpath "$logs/$name.log")" \
        >/dev/null 2>"$logs/$name.trace"
}
# A run's log as text: msiexec writes it in UTF-16 with a byte-order mark, or in ANSI.
log_text() {
    [ -f "$logs/$1.log" ] || return
    if [ "$(head -c 2 "$logs/$1.log" | od -An -tx1 | tr -d ' ')" = fffe ]; then
        iconv -f UTF-16LE -t UTF-8 "$logs/$1.log" 2>/dev/null
    else
        cat "$logs/$1.log"
    fi | tr -d '\r'
}
show_log() { log_text "$1" | tail -40; }
# The command lines, in order, that a run of msiexec started from the installation folder.
started() {
    grep -a 'CreateProcessInternalW' "$logs/$1.trace" | grep -a -o "$host[^\"]*\" */[a-z-]*" | sed 's/.*" *//' | tr '\n' ' '
}

state() { w sc.exe query Kelvane | sed -n 's/^ *STATE *: *[0-9]* *\([A-Z_]*\).*$/\1/p'; }
wait_state() {
    local i
    for i in $(seq 1 100); do
        [ "$(state)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
# Gone: the service manager knows no such service, and its registry entry is removed.
service_gone() {
    [ -z "$(state)" ] && ! w reg.exe query 'HKLM\System\CurrentControlSet\Services\Kelvane' | grep -q HKEY
}
value() { w reg.exe query "$1" /v "$2" | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
image_path() { value 'HKLM\System\CurrentControlSet\Services\Kelvane' ImagePath; }
# What a failed run must leave as it found it: the service's presence, command line and state.
service_snapshot() { echo "state=$(state) image=$(image_path)"; }
installed_versions() {
    w reg.exe query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s |
        awk '/^HKEY/ {name=0} /DisplayName +REG_SZ +Kelvane$/ {name=1} /DisplayVersion/ {v=$3} /^$/ {if (name) print v; name=0}'
}
shortcuts() {
    find "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu" \
         "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Kelvane*' 2>/dev/null
}
services_mark() { stat -c %s "$KV_SERVICES_LOG" 2>/dev/null || echo 0; }
# The service process that services.exe started since MARK, from the installation folder.
service_started_since() {
    tail -c +$(($1 + 1)) "$KV_SERVICES_LOG" 2>/dev/null | tr -d '\r' | grep -a 'CreateProcessInternalW' |
        grep -a -F "${folder_win//\\/\\\\}\\\\$host" | grep -a -q '/service'
}

# Nothing of an earlier run may be left: remove both packages, a service installed by hand
# and the test's setting.
elsewhere="$WINEPREFIX/drive_c/users/Public/Kelvane by hand"
cleanup() {
    msiexec cleanup-newer /x "$(winpath "$newer")"
    msiexec cleanup /x "$(winpath "$msi")"
    local p
    for p in "$newer_fail_load" "$fail_load" "$fail_end" "$fail_unload" "$on64" "$other_msi"; do
        [ -f "$p" ] && msiexec cleanup-test /x "$(winpath "$p")" KVNOFAIL=1
    done
    [ -e "$elsewhere/$host" ] && w "$elsewhere/$host" /unload-silent >/dev/null
    rm -rf "$elsewhere"
    w reg.exe delete "$product" /v Timeout /f >/dev/null
}

check_installed() {
    local what=$1 mark=$2
    wait_state RUNNING && pass "$what: the service runs" || fail "$what: the service is $(state)"
    local image
    image=$(w reg.exe query 'HKLM\System\CurrentControlSet\Services\Kelvane' /v ImagePath | sed -n 's/^ *ImagePath *REG_[A-Z_]* *//p')
    [ "$image" = "\"$folder_win\\$host\" /service" ] && pass "$what: the service's command line is $image" ||
        fail "$what: the service's command line is '$image'"
    service_started_since "$mark" && pass "$what: the service process was started from $folder_win" ||
        fail "$what: no service process from $folder_win was started"
    [ "$(value "$source_key" EventMessageFile)" = "$folder_win\\$engine" ] &&
        pass "$what: the event source's message file is $folder_win\\$engine" ||
        fail "$what: EventMessageFile is '$(value "$source_key" EventMessageFile)'"
    [ "$(value "$source_key" TypesSupported)" = 0x7 ] && pass "$what: TypesSupported is 7" ||
        fail "$what: TypesSupported is '$(value "$source_key" TypesSupported)'"
    local text
    text=$(w "$probe" eventtext 60000001)
    [ "$text" = "Kelvane service started." ] && pass "$what: the event source renders 0x60000001: $text" ||
        fail "$what: the event source renders 0x60000001 as '$text'"
    local f
    for f in "$host" "$engine" "$hook" Kelvane.chm; do
        cmp -s "$bin/$f" "$folder/$f" && pass "$what: $f is the build's" || fail "$what: $f is missing or differs"
    done
    # The settings utility, in builds that make it.
    if [ "$with_utility" = yes ]; then
        cmp -s "$bin/$utility" "$folder/$utility" && pass "$what: $utility is the build's" ||
            fail "$what: $utility is missing or differs"
    fi
    [ -s "$folder/License.rtf" ] || fail "$what: License.rtf is missing"
    [ -s "$folder/PolicyDefinitions/Kelvane.admx" ] && [ -s "$folder/PolicyDefinitions/en-US/Kelvane.adml" ] &&
        pass "$what: the Group Policy templates are in PolicyDefinitions" || fail "$what: the templates are missing"
    local lnk target
    lnk=$(shortcuts | grep -i '/Kelvane\.lnk$' | head -1)
    if [ "$with_utility" != yes ]; then
        # A build without the utility installs no shortcut to it.
        [ -z "$lnk" ] && pass "$what: no Start menu shortcut without the utility" ||
            fail "$what: a Start menu shortcut to a missing utility: $lnk"
    elif [ -n "$lnk" ]; then
        target=$(w "$probe" shortcut "$(winpath "$lnk")")
        [ "$target" = "$folder_win\\$utility" ] && pass "$what: the Start menu shortcut opens $target" ||
            fail "$what: the Start menu shortcut opens '$target'"
        # The file the shortcut names is there, as the file system sees it.
        [ -f "$(w winepath.exe -u "$target")" ] && pass "$what: the shortcut's target exists" ||
            fail "$what: the shortcut's target '$target' does not exist"
        # Opened from there, the utility runs on the installed engine library and sees the
        # running service ("NOT enabled" or monitoring, as the settings say).
        local opened
        opened=$(w "$probe" open "$target" | tr '\n' '|')
        case "$opened" in
        *"NOT running"*|"|"*) fail "$what: the utility opened from the shortcut shows: $opened" ;;
        *"|$folder_win\\$engine|0|") pass "$what: the utility opened from the shortcut runs on the installed $engine and sees the service: ${opened%%|*}" ;;
        *) fail "$what: the utility opened from the shortcut: $opened" ;;
        esac
    else
        fail "$what: no Start menu shortcut"
    fi
}

check_removed() {
    local what=$1
    service_gone && pass "$what: no service" || fail "$what: the service is still there ($(state))"
    [ ! -e "$folder" ] && pass "$what: no installation folder" || fail "$what: left behind: $(ls -A "$folder" | tr '\n' ' ')"
    [ -z "$(shortcuts)" ] && pass "$what: no shortcut" || fail "$what: left behind: $(shortcuts)"
    if w reg.exe query "$source_key" | grep -q HKEY; then fail "$what: the event source is still registered"
    else pass "$what: no event source"; fi
    [ -z "$(installed_versions)" ] && pass "$what: no product registered" || fail "$what: still registered: $(installed_versions)"
}

cleanup
if ! service_gone; then
    fail "a service Kelvane exists before the test"
    exit 1
fi

case $mode in
install)
    # A service installed by hand from another folder: the package's service must replace it.
    mkdir -p "$elsewhere"
    cp "$bin/$host" "$bin/$engine" "$bin/$hook" "$elsewhere/"
    w "$elsewhere/$host" /load-silent >/dev/null
    wait_state RUNNING || fail "the service installed by hand does not run"

    mark=$(services_mark)
    msiexec install /i "$(winpath "$msi")"; rc=$?
    [ $rc -eq 0 ] && pass "msiexec /i exits 0" || { fail "msiexec /i exits $rc"; show_log install; }
    [ "$(started install)" = "/load-silent " ] &&
        pass "the package ran $host /load-silent, which points the service at it" || fail "the package ran: $(started install)"
    check_installed install "$mark"
    cmp -s "${msi%.msi}.stage/License.rtf" "$folder/License.rtf" && pass "install: License.rtf is the package's" ||
        fail "install: License.rtf is not the package's"

    w reg.exe add "$product" /v Timeout /t REG_DWORD /d 7 /f >/dev/null
    msiexec uninstall /x "$(winpath "$msi")"; rc=$?
    [ $rc -eq 0 ] && pass "msiexec /x exits 0" || { fail "msiexec /x exits $rc"; show_log uninstall; }
    [ "$(started uninstall)" = "/uninstall-msi /unload-silent " ] &&
        pass "the package ran $host /uninstall-msi, then /unload-silent" || fail "the package ran: $(started uninstall)"
    check_removed uninstall
    [ "$(value "$product" Timeout)" = 0x7 ] && pass "uninstall: the settings stay" || fail "uninstall: Timeout is '$(value "$product" Timeout)'"
    ;;
upgrade)
    msiexec install /i "$(winpath "$msi")"; rc=$?
    [ $rc -eq 0 ] || { fail "msiexec /i of the older package exits $rc"; show_log install; }
    older_version=$(installed_versions)
    wait_state RUNNING || fail "the older package's service is $(state)"
    w reg.exe add "$product" /v Timeout /t REG_DWORD /d 7 /f >/dev/null

    mark=$(services_mark)
    msiexec upgrade /i "$(winpath "$newer")"; rc=$?
    [ $rc -eq 0 ] && pass "msiexec /i of the newer package exits 0" || { fail "msiexec /i of the newer package exits $rc"; show_log upgrade; }
    [ "$(started upgrade)" = "/uninstall-msi /unload-silent /load-silent " ] &&
        pass "the upgrade ran /uninstall-msi and /unload-silent of the older package, then the newer one's" ||
        fail "the upgrade ran: $(started upgrade)"
    versions=$(installed_versions | tr '\n' ' ')
    [ "$versions" != "$older_version " ] && [ "$(installed_versions | wc -l)" -eq 1 ] &&
        pass "only the newer version is registered: $versions (was $older_version)" || fail "registered versions: $versions"
    check_installed upgrade "$mark"
    cmp -s "$newer_license" "$folder/License.rtf" && pass "upgrade: the files are the newer package's" ||
        fail "upgrade: License.rtf is not the newer package's"
    [ "$(value "$product" Timeout)" = 0x7 ] && pass "upgrade: the changed setting stays" || fail "upgrade: Timeout is '$(value "$product" Timeout)'"

    msiexec downgrade /i "$(winpath "$msi")"; rc=$?
    [ $rc -ne 0 ] && pass "the older package refuses to install over the newer one ($rc)" || fail "the older package installed over the newer one"
    [ "$(installed_versions | tr '\n' ' ')" = "$versions" ] && wait_state RUNNING &&
        pass "after the refused downgrade the newer version is installed and its service runs" ||
        fail "after the downgrade: $(installed_versions | tr '\n' ' '), service $(state)"

    msiexec uninstall /x "$(winpath "$newer")"; rc=$?
    [ $rc -eq 0 ] && pass "msiexec /x of the newer package exits 0" || { fail "msiexec /x exits $rc"; show_log uninstall; }
    check_removed uninstall
    [ "$(value "$product" Timeout)" = 0x7 ] && pass "uninstall: the settings stay" || fail "uninstall: Timeout is '$(value "$product" Timeout)'"
    ;;
rollback)
    # The package's tables: each deferred service action has a rollback action just before
    # it, with the opposite switch, run in the script as a rollback (0x500) without
    # impersonation and without stopping the rollback on its exit code.
    seq_rows=$(w "$probe" rows "$(winpath "$msi")" 'SELECT `Action`,`Sequence` FROM `InstallExecuteSequence`')
    ca_rows=$(w "$probe" rows "$(winpath "$msi")" 'SELECT `Action`,`Type`,`Target` FROM `CustomAction`')
    seq_of() { echo "$seq_rows" | awk -F'|' -v a="$1" '$1 == a {print $2}'; }
    type_of() { echo "$ca_rows" | awk -F'|' -v a="$1" '$1 == a {print $2}'; }
    target_of() { echo "$ca_rows" | awk -F'|' -v a="$1" '$1 == a {print $3}'; }
    # action, its switch, rollback action, its switch, how far before the action it runs
    while read -r action switch rb rb_switch gap; do
        [ "$(target_of "$action")" = "$switch" ] || fail "$action runs '$(target_of "$action")'"
        t=$(type_of "$rb") a=$(seq_of "$action") r=$(seq_of "$rb")
        if [ -z "$t" ] || [ -z "$r" ]; then fail "no rollback action $rb scheduled"; continue; fi
        [ $((t & 0x500)) -eq $((0x500)) ] && [ $((t & 0x800)) -ne 0 ] && [ $((t & 0x40)) -ne 0 ] &&
            pass "$rb is a rollback action without impersonation ($t)" || fail "$rb has the type $t"
        [ "$(target_of "$rb")" = "$rb_switch" ] && pass "$rb undoes $action $switch with $rb_switch" ||
            fail "$rb runs '$(target_of "$rb")'"
        [ $((a - r)) -eq "$gap" ] && pass "$rb runs just before $action ($r, $a)" || fail "$rb at $r, $action at $a"
    done <<'PAIRS'
LoadService /load-silent LoadServiceRollback /unload-silent 1
UnloadService /unload-silent UnloadServiceRollback /load-silent 1
EndMonitoring /uninstall-msi EndMonitoringRollbackUnload /unload-silent 2
EndMonitoring /uninstall-msi EndMonitoringRollbackLoad /load-silent 3
PAIRS
    # The older version goes inside the new one's transaction, so that its rollback is there too.
    [ "$(seq_of RemoveExistingProducts)" -gt "$(seq_of InstallInitialize)" ] &&
        [ "$(seq_of RemoveExistingProducts)" -lt "$(seq_of EndMonitoring)" ] &&
        pass "the older version is removed after InstallInitialize" ||
        fail "RemoveExistingProducts at $(seq_of RemoveExistingProducts)"

    # A new installation that fails after its load leaves no service and no product.
    before=$(service_snapshot)
    msiexec fail-load /i "$(winpath "$fail_load")"; rc=$?
    [ $rc -ne 0 ] && pass "the install failing after /load-silent exits $rc" || fail "the failing install exits 0"
    [ "$(started fail-load)" = "/load-silent /unload-silent " ] &&
        pass "it ran /load-silent, then the rollback's /unload-silent" || fail "the failing install ran: $(started fail-load)"
    [ "$(service_snapshot)" = "$before" ] && pass "after the failed install the service is as before: $before" ||
        fail "after the failed install: $(service_snapshot), before: $before"
    [ -z "$(installed_versions | tr '\n' ' ')" ] && pass "no product registered after the failed install" ||
        fail "registered after the failed install: $(installed_versions | tr '\n' ' ')"

    # An upgrade that fails after the newer version's load must leave the older one and its
    # service.
    msiexec older /i "$(winpath "$msi")"; rc=$?
    [ $rc -eq 0 ] || { fail "the older package exits $rc"; show_log older; }
    wait_state RUNNING || fail "the older package's service is $(state)"
    before="$(service_snapshot) $(installed_versions | tr '\n' ' ')"
    msiexec fail-upgrade /i "$(winpath "$newer_fail_load")"; rc=$?
    [ $rc -ne 0 ] && pass "the upgrade failing after /load-silent exits $rc" || fail "the failing upgrade exits 0"
    echo "the failing upgrade ran: $(started fail-upgrade)"
    wait_state RUNNING
    after="$(service_snapshot) $(installed_versions | tr '\n' ' ')"
    # Wine's msiexec removes the older version in a run of its own, whose removal the newer
    # run's rollback cannot undo; Windows removes it inside the one transaction and restores
    # it. Shown, not judged.
    echo "note: after the failed upgrade: $after; before: $before"
    msiexec remove-older /x "$(winpath "$msi")"

    # A removal that fails after the end of monitoring, or after the service was removed,
    # leaves the service as it was: present, the same command line, running.
    for case in endmonitoring:"$fail_end" unload:"$fail_unload"; do
        name=${case%%:*} package=${case#*:}
        msiexec "install-$name" /i "$(winpath "$package")"; rc=$?
        [ $rc -eq 0 ] || { fail "$name: msiexec /i exits $rc"; show_log "install-$name"; continue; }
        wait_state RUNNING || fail "$name: the installed service is $(state)"
        [ -n "$(installed_versions)" ] || fail "$name: no product registered after the install"
        before=$(service_snapshot)
        mark=$(services_mark)
        msiexec "fail-$name" /x "$(winpath "$package")"; rc=$?
        [ $rc -ne 0 ] && pass "$name: the removal failing after it exits $rc" || fail "$name: the failing removal exits 0"
        echo "$name: the failing removal ran: $(started "fail-$name")"
        wait_state RUNNING
        [ "$(service_snapshot)" = "$before" ] && pass "$name: after the failed removal the service is as before: $before" ||
            fail "$name: after the failed removal: $(service_snapshot), before: $before"
        service_started_since "$mark" && pass "$name: the service was started afresh from $folder_win" ||
            fail "$name: no service process was started from $folder_win"
        # Wine's msiexec runs the standard actions at once and undoes none of them: the
        # product's registration and files are gone after the failed removal there, which
        # Windows restores. Shown, not judged.
        echo "note: $name: after the failed removal the product is registered as '$(installed_versions | tr '\n' ' ')'," \
             "$host is $([ -f "$folder/$host" ] && echo there || echo gone)"
        msiexec "remove-$name" /x "$(winpath "$package")" KVNOFAIL=1
        service_gone && pass "$name: removed without the failure" || fail "$name: the service is $(state) after the removal"
    done
    ;;
properties)
    # Settings given as public properties: only those are written, each checked first.
    w reg.exe delete "$product" /f >/dev/null
    # "name=data" of the product key's values, "[subkey]" before a subkey's values.
    product_values() {
        w reg.exe query "$product" /s | awk '
            /^HKEY/ { n = split($0, part, "\\"); if (part[n] != "Kelvane") printf "[%s] ", part[n]; next }
            match($0, / +REG_[A-Z_]+ */) { name = substr($0, 1, RSTART - 1); sub(/^ +/, "", name)
                                           printf "%s=%s ", name, substr($0, RSTART + RLENGTH) }'
    }
    msiexec bad /i "$(winpath "$msi")" TIMEOUT=0; rc=$?
    [ $rc -ne 0 ] && pass "TIMEOUT=0 fails the install ($rc)" || fail "TIMEOUT=0 installed"
    log_text bad | grep -a -q -F "Kelvane: TIMEOUT must be a whole number from 1 to 9999. Nothing was installed." &&
        pass "the log tells why" || { fail "no reason in the log"; show_log bad; }
    [ -z "$(installed_versions)" ] && service_gone && [ ! -e "$folder" ] && pass "TIMEOUT=0 leaves no product" ||
        fail "after TIMEOUT=0: $(installed_versions | tr '\n' ' '), service $(state)"
    [ -z "$(product_values)" ] && pass "and writes no setting" || fail "written: $(product_values)"

    msiexec given /i "$(winpath "$msi")" TIMEOUT=23 "APPLYTO=alice;Group A"; rc=$?
    [ $rc -eq 0 ] && pass "TIMEOUT=23 APPLYTO=\"alice;Group A\" installs" || { fail "the install exits $rc"; show_log given; }
    wait_state RUNNING || fail "the service is $(state)"
    values=$(product_values)
    [ "$values" = "Timeout=0x17 [ApplyTo] 1=alice 2=Group A " ] && pass "exactly those values are written: $values" ||
        fail "the product key holds: $values"

    msiexec upgrade /i "$(winpath "$newer")"; rc=$?
    [ $rc -eq 0 ] || { fail "the upgrade exits $rc"; show_log upgrade; }
    [ "$(product_values)" = "$values" ] && pass "an upgrade without properties keeps them" ||
        fail "after the upgrade: $(product_values)"
    msiexec remove /x "$(winpath "$newer")"
    w reg.exe delete "$product" /f >/dev/null
    ;;
bitness)
    # Both packages manage the one service: one bitness per computer.
    if [ ! -f "$other_msi" ] || [ ! -f "$on64" ]; then
        fail "the 64-bit package $other_msi or the test package $on64 is missing: build both bitnesses"
    else
        # Through the installer's own interface, whose messages the probe reads: Wine's
        # msiexec shows a failed launch condition's text in a box only, never in its log.
        out=$(w "$probe" install "$(winpath "$msi")")
        case "$out" in *"result: 0"*) fail "the 32-bit package installed on 64-bit Windows" ;;
                       *) pass "the 32-bit package on 64-bit Windows fails: ${out##*result: }" ;; esac
        case "$out" in *"message: This is the 32-bit Kelvane package. On 64-bit Windows, install the 64-bit package, Kelvane-x64.msi."*)
            pass "its message names the 64-bit package" ;;
            *) fail "no message naming the 64-bit package: $out" ;; esac
        [ -z "$(installed_versions | tr '\n' ' ')" ] && service_gone && [ ! -e "$folder" ] && pass "nothing is installed" ||
            fail "left: $(installed_versions | tr '\n' ' '), service $(state)"

        # Each package over the other fails, and the first stays as it was.
        for case in "$on64:$other_msi:32:64" "$other_msi:$on64:64:32"; do
            IFS=: read -r first second first_bits second_bits <<<"$case"
            msiexec "first-$first_bits" /i "$(winpath "$first")"; rc=$?
            [ $rc -eq 0 ] || { fail "the $first_bits-bit package exits $rc"; show_log "first-$first_bits"; continue; }
            wait_state RUNNING || fail "the $first_bits-bit service is $(state)"
            before="$(service_snapshot) $(installed_versions | tr '\n' ' ')"
            out=$(w "$probe" install "$(winpath "$second")")
            case "$out" in *"result: 0"*) fail "the $second_bits-bit package installed over the $first_bits-bit one" ;;
                           *) pass "the $second_bits-bit package over the $first_bits-bit one fails: ${out##*result: }" ;; esac
            case "$out" in *"message: The $first_bits-bit Kelvane is installed on this computer. Remove it before installing the $second_bits-bit package."*)
                pass "its message names the $first_bits-bit product" ;;
                *) fail "no message about the installed $first_bits-bit product: $out" ;; esac
            [ "$(service_snapshot) $(installed_versions | tr '\n' ' ')" = "$before" ] && pass "the $first_bits-bit product stays as it was: $before" ||
                fail "after: $(service_snapshot) $(installed_versions | tr '\n' ' '), before: $before"
            msiexec "remove-$first_bits" /x "$(winpath "$first")"; rc=$?
            service_gone && [ -z "$(installed_versions | tr '\n' ' ')" ] && pass "the $first_bits-bit product is removed" ||
                fail "after removing the $first_bits-bit product: $(installed_versions | tr '\n' ' '), service $(state)"
        done
    fi
    ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac

cleanup
service_gone || fail "the test left a service behind"
echo "$failures failure(s)"
[ $failures -eq 0 ]
