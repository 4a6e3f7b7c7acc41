#!/usr/bin/env bash
# Runs a command on a private session bus on which no keyring service runs or can be started (no
# service files): a desktop without a Secret Service.
#   usage: no-keyring-session.sh <command> [args...]
set -euo pipefail
if [ -z "${DUNMAR_TEST_SESSION:-}" ]; then
    exec bash "$(dirname "$0")/../support/test-session.sh" bash "$0" "$@"
fi
if [ -z "${DUNMAR_NO_KEYRING_SESSION:-}" ]; then
    config=$(mktemp)
    trap 'rm -f "$config"' EXIT
    cat >"$config" <<'XML'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
XML
    DUNMAR_NO_KEYRING_SESSION=1 dbus-run-session --config-file="$config" -- "$0" "$@"
    exit $?
fi
"$@"
