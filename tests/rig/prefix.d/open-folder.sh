# Sourced by wine-env.sh: a folder that every account may write ("C:\Kelvane open", world-
# writable, which Wine shows as Everyone with write and delete rights) and a folder inside it
# that only its owner may write ("C:\Kelvane open\inner"). The installer must refuse both.
kv_open_dir=$WINEPREFIX/drive_c/Kelvane\ open
mkdir -p "$kv_open_dir/inner" && chmod 0777 "$kv_open_dir" && chmod 0755 "$kv_open_dir/inner"
unset kv_open_dir
