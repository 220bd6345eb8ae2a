# Sourced first by a test script that needs a D-Bus session: runs the script
# again inside a session of its own, whose services (the accessibility bus
# among them) keep their sockets in a runtime directory of its own. Under the
# user's shared one, two tests run together took each other's bus socket.
if [ -z "${OMBRELIS_PRIVATE_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "SKIP: dbus-run-session is not installed"; exit 77; }
    runtime="$(mktemp -d)"
    status=0
    OMBRELIS_PRIVATE_BUS=1 XDG_RUNTIME_DIR="$runtime" dbus-run-session -- bash "$0" "$@" || status=$?
    rm -rf "$runtime"
    exit "$status"
fi
