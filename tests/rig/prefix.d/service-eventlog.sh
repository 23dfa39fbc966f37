# Sourced by wine-env.sh: the service processes trace every ReportEventW call (id, type and
# insertion strings) into $KV_SERVICES_LOG, where tests and the demo read the events.
KV_SERVICE_WINEDEBUG="$KV_SERVICE_WINEDEBUG,fixme+advapi,+eventlog"
