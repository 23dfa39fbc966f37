# Sourced by wine-env.sh: the service processes trace every process they start (command
# line included) into $KV_SERVICES_LOG, where tests see the monitors the service started.
KV_SERVICE_WINEDEBUG="$KV_SERVICE_WINEDEBUG,trace+process"
