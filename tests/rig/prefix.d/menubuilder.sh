# Sourced by wine-env.sh: no program of the prefix hands its Start menu shortcuts to the
# desktop of this machine (the installer tests create and remove them).
KV_SERVICE_DLLOVERRIDES="$KV_SERVICE_DLLOVERRIDES;winemenubuilder.exe=d"
